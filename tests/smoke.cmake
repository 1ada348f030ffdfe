# The real binary under a virtual X server.

# Installation into a temporary prefix.

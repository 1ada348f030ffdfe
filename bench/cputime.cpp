// Prints the CPU time that each process given has used so far, one line each,
// in nanoseconds: user and system time of all its threads together, those
// that have ended included. It is the total that /proc/<pid>/stat gives as
// utime + stime, read from the process's CPU-time clock instead, without the
// rounding to clock ticks of 10 ms: an idle window uses only a few of them in
// a minute.
//   cputime <pid>...

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        clockid_t clock;
        timespec used{};
        if (clock_getcpuclockid(std::atoi(argv[i]), &clock) != 0 || clock_gettime(clock, &used) != 0) {
            std::fprintf(stderr, "cputime: no CPU time for process %s\n", argv[i]);
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec);
    }
    return 0;
}

// The game's record save in a process of its own, for the tests that kill a
// save halfway, run several copies at once, or save as a player who cannot
// write the record directory.
//
//   recordsaver [--as-nobody] [--wait-go] save DIR SCORE NAME
//       saves; exit status 0 when saved, 3 when the score no longer beats the
//       record, 1 on a failure (its message on the standard error)
//   recordsaver killat STEP DIR SCORE NAME
//       saves, and kills itself when the save reaches STEP (a RecordStep)
//   recordsaver loop DIR FROM
//       saves FROM, FROM + 1, ... for "Giocatore N", until killed; says
//       "ready" once the first is saved

#include "game/recordstore.h"
#include "platform/failure.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <unistd.h>

namespace {

int usage()
{
    std::fputs("usage: recordsaver [--as-nobody] [--wait-go] save DIR SCORE NAME\n"
               "       recordsaver killat STEP DIR SCORE NAME\n"
               "       recordsaver loop DIR FROM\n",
               stderr);
    return 2;
}

int save(const char *directory, const QString &score, const QString &name)
{
    try {
        return saveRecord(QString::fromLocal8Bit(directory), score, name) ? 0 : 3;
    } catch (const Failure &failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}

// A player with no rights of their own: the record directory's owner can
// no longer be bypassed.
bool becomeNobody()
{
    if (::geteuid() != 0)
        return true;
    const gid_t nogroup = 65534;
    const uid_t nobody = 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(nogroup) == 0 && ::setuid(nobody) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    int i = 1;
    bool asNobody = false;
    bool waitGo = false;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strcmp(argv[i], "--as-nobody") == 0)
            asNobody = true;
        else if (std::strcmp(argv[i], "--wait-go") == 0)
            waitGo = true;
        else
            return usage();
    }
    if (i >= argc)
        return usage();
    const char *mode = argv[i++];
    const int rest = argc - i;

    if (std::strcmp(mode, "save") == 0 && rest == 3) {
        if (asNobody && !becomeNobody()) {
            std::perror("recordsaver: cannot become nobody");
            return 2;
        }
        if (waitGo) {
            // All copies start, then save at the same moment.
            std::puts("ready");
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 2;
        }
        return save(argv[i], QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]));
    }
    if (std::strcmp(mode, "killat") == 0 && rest == 4) {
        const int step = std::atoi(argv[i]);
        setRecordFault([step](RecordStep reached) {
            if (int(reached) == step)
                std::raise(SIGKILL);
            return 0;
        });
        return save(argv[i + 1], QString::fromLocal8Bit(argv[i + 2]), QString::fromLocal8Bit(argv[i + 3]));
    }
    if (std::strcmp(mode, "loop") == 0 && rest == 2) {
        for (long n = std::atol(argv[i + 1]);; ++n) {
            const int status = save(argv[i], QString::number(n), QStringLiteral("Giocatore %1").arg(n));
            if (status != 0)
                return status;
            if (n == std::atol(argv[i + 1])) {
                std::puts("ready");
                std::fflush(stdout);
            }
        }
    }
    return usage();
}

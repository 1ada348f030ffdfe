// The game's record save in a process of its own, for the tests that kill a
// save halfway, run several copies at once, or save as a player who cannot
// write the record directory.
//
//   recordsaver [--as-nobody | --as UID] [--wait-go] MODE ...
//   MODE is one of:
//   save DIR SCORE NAME
//       saves; exit status 0 when saved, 3 when the score no longer beats the
//       record, 1 on a failure (its message on the standard error)
//   killat STEP DIR SCORE NAME
//       saves, and kills itself when the save reaches STEP (a RecordStep)
//   loop DIR FROM
//       saves FROM, FROM + 1, ... for "Giocatore N", until killed; says
//       "ready" once the first is saved
//   start DIR
//       what a game start does with the record files: takes the lock,
//       creates them when missing and reads them; exit status 0, or 1 on a
//       failure
// --as-nobody and --as UID run it as that player (user and group), when
// started by root.

#include "game/recordstore.h"
#include "platform/failure.h"

#include <cstdlib>

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <unistd.h>

namespace {

int usage()
{
    std::fputs("usage: recordsaver [--as-nobody | --as UID] [--wait-go] save DIR SCORE NAME\n"
               "       recordsaver [--as-nobody | --as UID] killat STEP DIR SCORE NAME\n"
               "       recordsaver [--as-nobody | --as UID] loop DIR FROM\n"
               "       recordsaver [--as-nobody | --as UID] start DIR\n",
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

int start(const char *directory)
{
    try {
        const QString records = directoryText(QString::fromLocal8Bit(directory));
        const RecordStartLock lock(records);
        for (const QString &file : {kScoreFile, kHolderFile})
            createRecordFile(records + file);
        for (const QString &file : {kScoreFile, kHolderFile})
            readWholeFile(records + file);
        return 0;
    } catch (const Failure &failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}

// Another player of the machine, with no rights of their own: the record
// directory's owner can no longer be bypassed. Nobody is 65534.
bool become(long id)
{
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid_t(id)) == 0 && ::setuid(uid_t(id)) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    int i = 1;
    long as = -1;
    bool waitGo = false;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strcmp(argv[i], "--as-nobody") == 0)
            as = 65534;
        else if (std::strcmp(argv[i], "--as") == 0 && i + 1 < argc)
            as = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--wait-go") == 0)
            waitGo = true;
        else
            return usage();
    }
    if (i >= argc)
        return usage();
    const char *mode = argv[i++];
    const int rest = argc - i;
    if (as >= 0 && !become(as)) {
        std::perror("recordsaver: cannot become another player");
        return 2;
    }

    if (std::strcmp(mode, "save") == 0 && rest == 3) {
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
    if (std::strcmp(mode, "start") == 0 && rest == 1)
        return start(argv[i]);
    return usage();
}

#include "game/tavola.h"
#include "platform/application.h"
#include "platform/qtplatform.h"

#include <csignal>

int main(int argc, char *argv[])
{
    // A file size limit (ulimit -f) fails the record's write, which the game
    // reports with the files as they were, instead of killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    QtPlatform platform(QStringLiteral(MINIMO_RECORD_DIR));
    MinimoApplication app(argc, argv, &platform);
    installItalianTranslation(app);
    Tavola tavola(platform);
    QMetaObject::invokeMethod(&tavola, &Tavola::Show, Qt::QueuedConnection);
    return app.exec();
}

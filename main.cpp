#include "game/tavola.h"
#include "platform/application.h"
#include "platform/qtplatform.h"

int main(int argc, char *argv[])
{
    QtPlatform platform(QStringLiteral(MINIMO_RECORD_DIR));
    MinimoApplication app(argc, argv, &platform);
    installItalianTranslation(app);
    Tavola tavola(platform);
    QMetaObject::invokeMethod(&tavola, &Tavola::Show, Qt::QueuedConnection);
    return app.exec();
}

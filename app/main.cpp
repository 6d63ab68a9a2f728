// zelvo: the warehouse client.

#include "core/uStartup.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zelvo"));
    return runClient();
}

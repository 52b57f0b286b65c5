// zelto-import-reader: reads one uploaded import file for zelto-server,
// which starts it from beside itself, under its limits, for every file
// (see ImportReader). It links only what reading needs: Qt Core, libzip
// and libfreexl.

#include <QStringList>
#include <sys/stat.h>

#include "import_reader_child.h"

int main(int argc, char** argv) {
    ::umask(077);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    return import_reader_child::run(arguments);
}

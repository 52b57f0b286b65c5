#pragma once

#include <QString>
#include <QStringList>

// The files that come with the program and are not part of it: the local
// server, its import reader and the web engine plugin. A build keeps them
// beside the program; an installation keeps them in its private program
// folder (lib/zelto beside bin/ under the same prefix).
class ProgramFiles {
public:
    // Where `name` may be, in the order they are tried.
    static QStringList candidates(const QString& name);
    // The first candidate that exists; empty when none does.
    static QString find(const QString& name);
};

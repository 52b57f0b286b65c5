// zelto-server: our own server for the application's API, the program's
// default server (./run.sh starts it with --data) and the tests' stand-in.
// See StandInServer for what it answers and ServerOptions for its options.

#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "import_reader.h"
#include "module_registry.h"
#include "outbox.h"
#include "server_options.h"
#include "server_state.h"
#include "stand_in_server.h"

namespace {

int signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop through a socket pair, the one
// thing a signal handler may safely do.
bool watchTermination(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return false;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Every file the server makes (its data, SQLite's files beside it, the
    // outbox) is its owner's alone.
    ::umask(077);
    QCoreApplication app(argc, argv);
    QString error;
    const std::optional<ServerOptions> options = ServerOptions::parse(app.arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "zelto-server: %s\n", qPrintable(error));
        return 2;
    }
    if (options->listRoutes) {
        ServerState state;
        Outbox outbox;
        const ModuleRegistry registry = ModuleRegistry::withAllModules(state, *options, outbox, [] { return qint64(0); });
        std::printf("%s\n", registry.routes().dump().c_str());
        return 0;
    }
    if (!watchTermination(app)) {
        std::fprintf(stderr, "zelto-server: cannot watch for SIGTERM\n");
        return 1;
    }
    // Import files of earlier servers stopped while a reader read them
    // (files of a folder then; they go to the reader in memory now).
    ImportReader::removeLeftovers();
    StandInServer server(*options);
    if (!server.startError().isEmpty()) {
        std::fprintf(stderr, "zelto-server: %s\n", qPrintable(server.startError()));
        return 1;
    }
    const quint16 port = server.listen(QHostAddress::LocalHost, options->port);
    if (port == 0) {
        std::fprintf(stderr, "zelto-server: cannot listen on 127.0.0.1:%u\n", unsigned(options->port));
        return 1;
    }
    std::printf("LISTENING %u\n", unsigned(port));
    std::fflush(stdout);
    return app.exec();
}

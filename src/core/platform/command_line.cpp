/*
 * Handles the program's arguments at two points with one shared set of options. answerTextRequests
 * scans the raw arguments for a help or version request, and check parses the full list through
 * the same describeOptions, so both accept the same options.
 */
#include "core/platform/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstring>

#include "utils/package_utils.h"

namespace {

void describeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Zelto keeps personal books: spending, income, accounts and budgets."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(QStringLiteral("action"),
                                        QStringLiteral("Opens the page of a desktop shortcut action "
                                                       "(the desktop entry's actions), in the running Zelto when there is one."),
                                        QStringLiteral("action")));
}

// Compares whole arguments only, so a combined form such as "-hv" is not caught here.
bool asksForText(const char* argument) {
    for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
        if (std::strcmp(argument, option) == 0) return true;
    }
    return false;
}

}  // namespace

void CommandLine::describeApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Zelto"));
    QCoreApplication::setOrganizationName(QStringLiteral("Zelto"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(PackageUtils::kVersion));
}

void CommandLine::answerTextRequests(int argc, char** argv) {
    bool asked = false;
    // Starts at 1 because argv[0] is the program's name, and stops at the first match.
    for (int i = 1; i < argc && !asked; ++i) asked = asksForText(argv[i]);
    if (!asked) return;
    QCoreApplication app(argc, argv);
    // Must come before process(), which takes the version it prints from the application object.
    describeApplication();
    QCommandLineParser parser;
    describeOptions(parser);
    // Prints the help or the version (or what is wrong) and ends the process.
    parser.process(app);
}

void CommandLine::check(const QStringList& arguments) {
    QCommandLineParser parser;
    describeOptions(parser);
    // process() ends the program itself on help, version or an unknown option, so returning means
    // the arguments were accepted.
    parser.process(arguments);
}

#pragma once
// The program's arguments:
//   quorlin [FILE.vcd] [--config FILE.do] [--screenshot OUT.png] [--size WxH]
#include <QSize>
#include <QString>
#include <QStringList>

struct CommandLine {
    QString vcdFile;     // empty: start with nothing loaded
    QString configFile;  // read into the display list after the load
    QString screenshot;  // non-empty: save the window as PNG and exit
    QSize size{1200, 800};
    bool help = false;
    QString error;       // non-empty: the arguments are wrong
};

// Parses the arguments after the program name.
CommandLine ParseCommandLine(const QStringList& arguments);

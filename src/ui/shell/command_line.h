#pragma once
// The program's arguments:
//   quorlin [FILE.vcd] [--config FILE.do] [--screenshot OUT.png] [--size WxH]
#include <QSize>
#include <QString>
#include <string>
#include <vector>

// File names are kept as the bytes given, so a name that is not valid UTF-8
// still opens.
struct CommandLine {
    std::string vcdFile;     // empty: start with nothing loaded
    std::string configFile;  // read into the display list after the load
    QString screenshot;  // non-empty: save the window as PNG and exit
    QSize size{1200, 800};
    bool help = false;
    QString error;       // non-empty: the arguments are wrong
};

// Parses the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

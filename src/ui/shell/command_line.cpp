#include "ui/shell/command_line.h"

#include <QRegularExpression>

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        auto value = [&](QString& into) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                line.error = QStringLiteral("%1 needs a value").arg(arg);
                return;
            }
            into = arguments[++i];
        };
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            line.help = true;
        } else if (arg == QLatin1String("--config")) {
            value(line.configFile);
        } else if (arg == QLatin1String("--screenshot")) {
            value(line.screenshot);
        } else if (arg == QLatin1String("--size")) {
            QString text;
            value(text);
            if (!line.error.isEmpty())
                break;
            static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
            const QRegularExpressionMatch match = pattern.match(text);
            const int w = match.hasMatch() ? match.captured(1).toInt() : 0;
            const int h = match.hasMatch() ? match.captured(2).toInt() : 0;
            if (w < 1 || h < 1) {
                line.error = QStringLiteral("--size wants WIDTHxHEIGHT, for example 1200x800, not \"%1\"").arg(text);
                break;
            }
            line.size = QSize(w, h);
        } else if (arg.startsWith(QLatin1String("-"))) {
            line.error = QStringLiteral("unknown option %1").arg(arg);
        } else if (line.vcdFile.isEmpty()) {
            line.vcdFile = arg;
        } else {
            line.error = QStringLiteral("only one VCD file can be opened, not also %1").arg(arg);
        }
        if (!line.error.isEmpty())
            break;
    }
    return line;
}

#pragma once
// The application object: the Qt application under the names of the
// settings store ("Ostrevane", "Quorlin").
#include <QApplication>

class CQuorlinApp final : public QApplication {
    Q_OBJECT

public:
    CQuorlinApp(int& argc, char** argv);
};

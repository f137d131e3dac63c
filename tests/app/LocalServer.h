#pragma once
// A tollaro-server of the test's own on a free loopback port, stopped with the test.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <string>

class LocalServer {
public:
    ~LocalServer() { Stop(); }

    // Starts the server with these flags beside its port and waits for the line naming the port;
    // false (with Error() saying why) when it did not come up.
    bool Start(const QStringList& flags) {
        mProcess.setProgram(QStringLiteral(TOLLARO_SERVER_BINARY));
        mProcess.setArguments(QStringList{"--port", "0", "--threads", "1", "--quiet", "1"} + flags);
        mProcess.start();
        if (!mProcess.waitForStarted(10000)) {
            mError = "the server did not start";
            return false;
        }
        QByteArray line;
        QElapsedTimer t;
        t.start();
        while (!line.contains('\n') && t.elapsed() < 10000) {
            mProcess.waitForReadyRead(100);
            line += mProcess.readAllStandardOutput();
        }
        const int colon = line.lastIndexOf(':', line.indexOf(" threads"));
        if (colon > 0) mPort = line.mid(colon + 1, line.indexOf(' ', colon) - colon - 1).toInt();
        if (mPort <= 0) mError = "no port in the server's first line: " + line.toStdString();
        return mPort > 0;
    }
    void Stop() {
        if (mProcess.state() == QProcess::NotRunning) return;
        mProcess.terminate();
        mProcess.waitForFinished(5000);
    }
    int Port() const { return mPort; }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(mPort); }
    const std::string& Error() const { return mError; }

private:
    QProcess mProcess;
    int mPort = 0;
    std::string mError;
};

/*
 * Carries text frames over one WebSocket at a time and turns the socket's signals into events that
 * wait in mEvents until Poll takes them. Frames sent before the connection is up wait in mQueued
 * and go out once it opens. Open may be called again: it discards the previous socket with its
 * unsent frames and unread events.
 */
#include "platform/QtWebSocketTransport.h"

#include <QUrl>
#include <QWebSocket>

namespace platform::qt {

using platform::net::TransportEvent;

QtWebSocketTransport::QtWebSocketTransport(Wake wake) : mWake(std::move(wake)) {}

QtWebSocketTransport::~QtWebSocketTransport() { Drop(); }

void QtWebSocketTransport::Drop() {
    if (!mSocket) return;
    // Disconnected first, because abort can emit signals that would otherwise record a Closed
    // event and call mWake, even from the destructor.
    mSocket->disconnect(this);
    mSocket->abort();
    mSocket.reset();
}

void QtWebSocketTransport::Open(const std::string& host, int port, const std::string& path) {
    Drop();
    mOpen = false;
    mClosed = false;
    mQueued.clear();
    mEvents.clear();
    mSocket = std::make_unique<QWebSocket>();
    QWebSocket* socket = mSocket.get();
    connect(socket, &QWebSocket::connected, this, [this] {
        mOpen = true;
        // Early frames leave in the order they were sent, before Opened is reported.
        for (const QString& text : mQueued) mSocket->sendTextMessage(text);
        mQueued.clear();
        Arrived({TransportEvent::Kind::Opened, {}});
    });
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& text) { Arrived({TransportEvent::Kind::Text, text.toStdString()}); });
    auto closed = [this] {
        // One failure can raise both error and disconnected; the first sets mClosed, so the second
        // adds no further Closed event.
        if (mClosed || !mSocket) return;
        mClosed = true;
        mOpen = false;
        const QString why = mSocket->closeReason().isEmpty() ? mSocket->errorString() : mSocket->closeReason();
        Arrived({TransportEvent::Kind::Closed, why.toStdString()});
    };
    connect(socket, &QWebSocket::disconnected, this, closed);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [closed](QAbstractSocket::SocketError) { closed(); });
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QString::fromStdString(host));
    url.setPort(port);
    url.setPath(QString::fromStdString(path));
    socket->open(url);
}

void QtWebSocketTransport::Send(std::string text) {
    // Text sent before Open or after the connection has closed is dropped silently.
    if (!mSocket || mClosed) return;
    QString frame = QString::fromStdString(text);
    if (mOpen) {
        mSocket->sendTextMessage(frame);
    } else {
        mQueued.push_back(std::move(frame));
    }
}

void QtWebSocketTransport::Flush() {
    if (mSocket && mOpen) mSocket->flush();
}

void QtWebSocketTransport::Close() {
    if (mSocket) {
        mSocket->disconnect(this);
        if (mOpen) mSocket->close();
        // Deleted once Qt has finished with it; no Closed event follows.
        mSocket.release()->deleteLater();
    }
    mOpen = false;
    mClosed = true;
    mQueued.clear();
    mEvents.clear();
}

void QtWebSocketTransport::Poll(std::vector<TransportEvent>& out) {
    // Appends, so events already in out stay ahead of these.
    for (TransportEvent& e : mEvents) out.push_back(std::move(e));
    mEvents.clear();
}

void QtWebSocketTransport::Arrived(TransportEvent event) {
    // Stored before waking, so a Poll made from within mWake already finds the event.
    mEvents.push_back(std::move(event));
    if (mWake) mWake();
}

} // namespace platform::qt

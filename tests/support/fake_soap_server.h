#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace vt::test {

// A small SOAP server on 127.0.0.1 for tests, over http or https, running in
// its own thread so that a blocking client can call it. It records every
// request and answers from a script, one reply per request in order; a
// request beyond the script gets HTTP 500 with an empty body.
class FakeSoapServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray soapAction; // without its quotes
        QByteArray contentType;
        QByteArray body;
    };

    struct Reply {
        enum class Kind { Answer, Hang, Drop, Stream };
        Kind kind = Kind::Answer;
        int status = 200;
        QByteArray body;
        qint64 size = 0;        // Stream: the body's length
        bool announced = false; // Stream: the length is sent as Content-Length

        // An HTTP answer with a text/xml body.
        static Reply answer(const QByteArray& body, int status = 200) { return {Kind::Answer, status, body}; }
        // Takes the request and never answers (the client must time out).
        static Reply hang() { return {Kind::Hang, 0, {}}; }
        // Takes the request and closes the connection without a word.
        static Reply drop() { return {Kind::Drop, 0, {}}; }
        // A 200 answer of `size` bytes, written piece by piece as the client
        // reads them (never held whole), its length announced or not.
        static Reply stream(qint64 size, bool announced) { return {Kind::Stream, 200, {}, size, announced}; }
    };

    // Plain http.
    FakeSoapServer();
    // https with the given PEM certificate and key.
    FakeSoapServer(const QString& certificateFile, const QString& keyFile);
    ~FakeSoapServer();
    FakeSoapServer(const FakeSoapServer&) = delete;
    FakeSoapServer& operator=(const FakeSoapServer&) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", no slash.
    QString baseAddress() const;

    FakeSoapServer& enqueue(const Reply& reply);
    QList<Request> requests() const;

    // Used by the server thread.
    struct Shared;

private:
    void start(const QString& certificateFile, const QString& keyFile);

    std::shared_ptr<Shared> m_shared;
    class Thread;
    std::unique_ptr<Thread> m_thread;
    quint16 m_port = 0;
    bool m_tls = false;
};

} // namespace vt::test

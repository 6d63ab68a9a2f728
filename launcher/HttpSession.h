#pragma once
// HTTP(S) client of the launcher over libcurl: one session per update run, keeping the server's cookies.

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

namespace launcher {

struct HeadReply {
    long status = 0;
    qint64 contentLength = -1;  // -1 when the response carries none
    QString finalUrl;           // address reached after the redirects
};

// The transfer ran past the time it was given.
struct HttpTimeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HttpSession {
public:
    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession &) = delete;
    HttpSession &operator=(const HttpSession &) = delete;

    // Body pieces go to the sink; a sink returning false aborts the transfer.
    using Sink = std::function<bool(const char *data, size_t size)>;

    // HEAD following redirects; throws std::runtime_error on a transport failure.
    HeadReply head(const QString &url);
    // GET of one range ("0-20479", "20480-"), no redirects, ended after timeoutMs (HttpTimeout); returns the status.
    long get(const QString &url, const QString &range, const Sink &sink, qint64 timeoutMs = 0);
    // Protocols a redirect from url may go to: never from https down to http.
    static const char *redirectProtocols(const QString &url);

    static const char *acceptHeader();
    static const char *userAgent();

private:
    void prepare(const QString &url);
    void perform();
    void *m_curl = nullptr;
    void *m_headers = nullptr;
    QByteArray m_url;
    QByteArray m_range;
    char m_errorBuffer[256] = {};
};

}  // namespace launcher

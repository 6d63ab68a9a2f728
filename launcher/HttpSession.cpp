/*
 * Wraps one libcurl easy handle for the launcher's HTTP requests. The constructor sets the options
 * every request shares: the Accept header, user agent, in-memory cookies, allowed protocols,
 * redirect limit and the connect and stall timeouts. head and get each call prepare to reset the
 * per-request options and set their own, then call perform, which turns a curl failure into an
 * exception, with HttpTimeout for a timeout. Because the same handle is reused, cookies carry from
 * one call to the next. get passes the body through writeBody to the caller's sink.
 */
#include "HttpSession.h"

#include <curl/curl.h>
#include <mutex>
#include <stdexcept>

namespace launcher {

namespace {
CURL *handle(void *p) { return static_cast<CURL *>(p); }

// Lives on get's stack; curl holds a pointer to it only while that get's perform runs.
struct Receiver {
    CURL *curl;
    const HttpSession::Sink *sink;
};

// Only the body of a successful response reaches the sink.
size_t writeBody(char *data, size_t size, size_t count, void *userdata)
{
    const auto *r = static_cast<const Receiver *>(userdata);
    const size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(r->curl, CURLINFO_RESPONSE_CODE, &status);
    // The body of a non-2xx response, or the body when no sink is set, is consumed and dropped so
    // the transfer still completes.
    if (status < 200 || status >= 300 || !*r->sink)
        return n;
    // Returning 0 instead of n makes curl end with a write error, which perform then throws as
    // runtime_error.
    return (*r->sink)(data, n) ? n : 0;
}

size_t discardBody(char *, size_t size, size_t count, void *) { return size * count; }
}  // namespace

const char *HttpSession::acceptHeader() { return "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"; }

const char *HttpSession::userAgent() { return "Mozilla/3.0 (compatible; Indy Library)"; }

HttpSession::HttpSession()
{
    static std::once_flag once;
    // Global initialisation runs once per process, however many sessions are created.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
    if (!m_curl)
        throw std::runtime_error("libcurl could not be initialised");
    CURL *c = handle(m_curl);
    // The header list belongs to the session and is freed in the destructor, after the handle that
    // points to it.
    m_headers = curl_slist_append(nullptr, (QByteArray("Accept: ") + acceptHeader()).constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, static_cast<curl_slist *>(m_headers));
    curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent());
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // cookies in memory, for this session only
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);  // a stalled transfer fails after a minute
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The buffer is cleared in prepare, so an error from an earlier request is never reported
    // again.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorBuffer);
}

HttpSession::~HttpSession()
{
    curl_easy_cleanup(handle(m_curl));
    curl_slist_free_all(static_cast<curl_slist *>(m_headers));
}

void HttpSession::prepare(const QString &url)
{
    CURL *c = handle(m_curl);
    // m_url is kept so perform can see whether the request began on https.
    m_url = url.toUtf8();
    m_errorBuffer[0] = 0;
    curl_easy_setopt(c, CURLOPT_URL, m_url.constData());
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols(url));
    // Removes any total timeout left by an earlier get; head then runs with none, and get sets its
    // own after this.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 0L);
}

const char *HttpSession::redirectProtocols(const QString &url)
{
    return url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ? "https" : "http,https";
}

void HttpSession::perform()
{
    const CURLcode rc = curl_easy_perform(handle(m_curl));
    // On an https request, an unsupported protocol comes from a redirect to a scheme that
    // redirectProtocols did not allow.
    if (rc == CURLE_UNSUPPORTED_PROTOCOL && m_url.startsWith("https:"))
        throw std::runtime_error("服务器把 https 地址转向了不安全的地址，已拒绝");
    if (rc == CURLE_OPERATION_TIMEDOUT)
        throw HttpTimeout(m_errorBuffer[0] ? m_errorBuffer : curl_easy_strerror(rc));
    if (rc != CURLE_OK)
        throw std::runtime_error(m_errorBuffer[0] ? m_errorBuffer : curl_easy_strerror(rc));
}

HeadReply HttpSession::head(const QString &url)
{
    CURL *c = handle(m_curl);
    prepare(url);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    // Options stay on the handle between calls, so a range left by an earlier get is cleared here.
    curl_easy_setopt(c, CURLOPT_RANGE, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discardBody);
    perform();
    HeadReply r;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    curl_off_t length = -1;
    // curl reports -1 when the length is unknown, which HeadReply keeps.
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    r.contentLength = length;
    char *effective = nullptr;
    curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective);
    r.finalUrl = effective ? QString::fromUtf8(effective) : url;
    return r;
}

long HttpSession::get(const QString &url, const QString &range, const Sink &sink, qint64 timeoutMs)
{
    CURL *c = handle(m_curl);
    prepare(url);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    m_range = range.toLatin1();
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // get does not follow redirects, so callers pass the address that head reached.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_RANGE, m_range.constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
    Receiver receiver{c, &sink};
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &receiver);
    perform();
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

}  // namespace launcher

/*
 * Fetches the rates file from a web address and hands its bytes to InstallRates, leaving either
 * new rates or a message that ends with the rates the data folder still holds. Start sends one
 * GET; too large a body or Cancel aborts it, and every path ends in Done, which reads the flags
 * and message set earlier in a fixed order and then emits Finished.
 */
#include "records/RatesDownload.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// The history zip is under 1 MB and its CSV about 7 MB; more is no rates file.
constexpr qint64 kMostBytes = qint64(64) << 20;

// What stays when a new file does not come.
AnsiString KeptRates(const std::string& folder) {
    // LoadRates throws on an unreadable or damaged file; that case gets its own sentence instead
    // of ending the message.
    try {
        const auto rates = LoadRates(folder);
        return rates ? "Its rates run to " + rates->LastDayText() + "." : AnsiString("It has no rates yet.");
    } catch (const Exception&) {
        return "It has no usable rates.";
    }
}
} // namespace

AnsiString UnreachedMessage(const QUrl& url, const AnsiString& reason, const std::string& folder) {
    // Trailing dots are dropped so the sentence gets exactly one: a reason of "Host not found."
    // gives ": Host not found. " before the kept-rates sentence.
    std::string_view why = TrimView(reason);
    while (!why.empty() && why.back() == '.')
        why.remove_suffix(1);
    return "Kelvorn could not reach " + url.host().toStdString() + ": " + AnsiString(why) + ". " +
           KeptRates(folder);
}

QUrl RatesUrl(const std::string& settingsFile) {
    const AnsiString url = TIniFile(settingsFile).ReadString("Rates", "url", kDefaultRatesUrl);
    // An empty url= in the file falls back to the bank's address as well, not only a missing key.
    return QUrl(QString::fromStdString(url.empty() ? AnsiString(kDefaultRatesUrl) : url));
}

RatesDownload::RatesDownload(std::string folder, QUrl url, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), url_(std::move(url)),
      network_(new QNetworkAccessManager(this)) {}

RatesDownload::~RatesDownload() {
    // Disconnecting first keeps the aborted reply's finished signal from reaching Done on an
    // object being destroyed.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void RatesDownload::Start() {
    // Clears the last run's outcome so that Rates, Message and Cancelled describe only this one.
    rates_.reset();
    message_.clear();
    cancelled_ = false;
    // A bad or non-web address finishes at once, inside Start, so Finished must be connected
    // before Start is called.
    if (!url_.isValid() ||
        (url_.scheme() != QLatin1String("https") && url_.scheme() != QLatin1String("http"))) {
        message_ = "The address of the rates, " + url_.toString().toStdString() + ", is no web address.";
        emit Finished();
        return;
    }
    QNetworkRequest request(url_);
    // Redirects are followed, but never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(60000);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // total is -1 when the size is unknown, so then only the bytes received can pass the
        // limit; the message set here tells Done the abort was for size.
        if (received > kMostBytes || total > kMostBytes) {
            message_ =
                "The file at " + url_.toString().toStdString() + " is larger than 64 MB: no rates file.";
            reply_->abort();
            return;
        }
        emit Progress(received, total);
    });
    connect(reply_, &QNetworkReply::finished, this, &RatesDownload::Done);
}

void RatesDownload::Cancel() {
    if (!reply_) return;
    // Set before abort so that Done, reached through finished, reports a cancellation rather than
    // a network error.
    cancelled_ = true;
    reply_->abort();
}

void RatesDownload::Done() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    // deleteLater only defers the deletion, so reply stays usable for the rest of this method.
    reply->deleteLater();
    // An abort for Cancel or for size also leaves a network error on the reply, so those two cases
    // are checked first.
    if (cancelled_) {
        message_ = "The download of the exchange rates was cancelled. " + KeptRates(folder_);
    } else if (!message_.empty()) {
        message_ += " " + KeptRates(folder_);
    } else if (reply->error() != QNetworkReply::NoError) {
        // A status of 0 means no HTTP answer came; otherwise the answer is shown, as in "the
        // server answered 404 Not Found".
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const AnsiString reason =
            status != 0
                ? "the server answered " + std::to_string(status) + " " +
                      reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString()
                : reply->errorString().toStdString();
        message_ = UnreachedMessage(url_, reason, folder_);
    } else {
        try {
            const QByteArray body = reply->readAll();
            // InstallRates checks the bytes before replacing rates.csv, so a throw here leaves the
            // old file and its rates.
            rates_ = InstallRates(folder_, std::string(body.constData(), size_t(body.size())));
        } catch (const Exception& e) {
            message_ = "The file from " + url_.host().toStdString() + " was not used. " + e.Message() + " " +
                       KeptRates(folder_);
        }
    }
    emit Finished();
}

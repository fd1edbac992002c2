#pragma once
// The download of the bank's history file over HTTP(S), only when the player asks. It reports its
// progress, can be cancelled, and puts the file in place only when it reads as rates: a failed or
// damaged download leaves the rates that were there.
#include "platform/core/AnsiString.h"
#include "records/Rates.h"
#include <QObject>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class RatesDownload : public QObject {
    Q_OBJECT
  public:
    RatesDownload(std::string folder, QUrl url, QObject* parent = nullptr);
    ~RatesDownload() override;

    void Start();
    void Cancel();
    bool Running() const { return reply_ != nullptr; }

    // After Finished: the new rates, or the message that says why there are none.
    const std::optional<ExchangeRates>& Rates() const { return rates_; }
    const AnsiString& Message() const { return message_; }
    bool Cancelled() const { return cancelled_; }

  signals:
    void Progress(qint64 received, qint64 total); // total -1 when unknown
    void Finished();

  private:
    void Done();
    std::string folder_;
    QUrl url_;
    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    std::optional<ExchangeRates> rates_;
    AnsiString message_;
    bool cancelled_ = false;
};

// "Kelvorn could not reach <host>: <reason>." followed by what rates stay: "Its rates run to
// 2026-12-16." or "It has no rates yet."
AnsiString UnreachedMessage(const QUrl& url, const AnsiString& reason, const std::string& folder);

// The URL of [Rates] url= in the settings file, else the bank's.
QUrl RatesUrl(const std::string& settingsFile);

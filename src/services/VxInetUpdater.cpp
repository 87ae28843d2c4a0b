/*
 * Fetches the update file over HTTP into a temporary file and reports a single outcome through
 * Finished. Start gets the request address from TUpdateCheck, given the address and the local
 * time, opens the temporary file, and issues a GET guarded by a single-shot timer. Incoming data
 * is appended to the file, and when the reply finishes the file is parsed for the version in the
 * given sections. Every ending (answer, failure, timeout or Cancel) passes through Finish, which
 * stops the timer, aborts the reply and removes the file before emitting; the checks that State is
 * Waiting let only the first ending count.
 */
#include "services/VxInetUpdater.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <ctime>
#include <filesystem>

#include "platform/TempFile.h"

namespace {

// Maps network errors to the failure kinds shown to the user; any error not listed is Other.
TUpdateFailure FailureOf(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
      return TUpdateFailure::Unreachable;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
      return TUpdateFailure::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
      return TUpdateFailure::Secure;
    default:
      return TUpdateFailure::Other;
  }
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

TVxInetUpdater::TVxInetUpdater(QString address, std::vector<std::string> sections,
                               QString productVersion, QObject *parent)
    : QObject(parent),
      Address(std::move(address)),
      Sections(std::move(sections)),
      State(productVersion.toStdString()) {
  Timer.setSingleShot(true);
  connect(&Timer, &QTimer::timeout, this, &TVxInetUpdater::TimedOut);
}

TVxInetUpdater::~TVxInetUpdater() {
  DropReply();
  RemoveTemporaryFile();
}

void TVxInetUpdater::Start() {
  Version.clear();
  RequestedAddress = QUrl(QString::fromStdString(State.Begin(Address.toStdString(), LocalNow())));
  const std::string name = platform::CreateUniqueTempFile("~");
  TemporaryFile.setFileName(QString::fromStdString(name));
  if (name.empty() || !TemporaryFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    // Reported once the caller listens, like every other outcome.
    QTimer::singleShot(0, this, [this] { Fail(TUpdateFailure::TemporaryFile); });
    return;
  }
  QNetworkRequest request(RequestedAddress);
  // Every request is distinct already; no cache is to answer it either.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  Reply = Network.get(request);
  connect(Reply, &QNetworkReply::readyRead, this, &TVxInetUpdater::ReplyReadyRead);
  connect(Reply, &QNetworkReply::finished, this, &TVxInetUpdater::ReplyFinished);
  Timer.start(TimeoutMs);
}

void TVxInetUpdater::Cancel() {
  if (State.State() != TUpdateCheck::TState::Waiting) return;
  State.Cancelled();
  Finish();
}

void TVxInetUpdater::ReplyReadyRead() {
  if (!Reply || State.State() != TUpdateCheck::TState::Waiting) return;
  const QByteArray bytes = Reply->readAll();
  // The cap counts the bytes already written plus the new chunk; going over it ends the check as
  // TooLarge, even mid-transfer.
  if (TemporaryFile.size() + bytes.size() > MaxAnswerBytes) return Fail(TUpdateFailure::TooLarge);
  if (TemporaryFile.write(bytes) != bytes.size()) return Fail(TUpdateFailure::TemporaryFile);
}

void TVxInetUpdater::ReplyFinished() {
  if (!Reply || State.State() != TUpdateCheck::TState::Waiting) return;
  // A status of 400 or more is reported as HttpStatus; other errors, including those with no
  // status (0), map through FailureOf.
  const int status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (Reply->error() != QNetworkReply::NoError) {
    if (status >= 400) return Fail(TUpdateFailure::HttpStatus, status);
    return Fail(FailureOf(Reply->error()));
  }
  // Reads any bytes still buffered before the file is flushed, closed and parsed; that read can
  // itself end the check, hence the second state test.
  ReplyReadyRead();
  if (State.State() != TUpdateCheck::TState::Waiting) return;
  if (!TemporaryFile.flush()) return Fail(TUpdateFailure::TemporaryFile);
  TemporaryFile.close();
  State.Answered(PublishedVersionOfFile(
      std::filesystem::path(TemporaryFile.fileName().toStdString()), Sections));
  Version = QString::fromStdString(State.Version());
  Finish();
}

void TVxInetUpdater::TimedOut() { Fail(TUpdateFailure::TimedOut); }

void TVxInetUpdater::Fail(TUpdateFailure failure, int httpStatus) {
  if (State.State() != TUpdateCheck::TState::Waiting) return;
  State.Failed(failure, httpStatus);
  Finish();
}

void TVxInetUpdater::Finish() {
  Timer.stop();
  DropReply();
  RemoveTemporaryFile();
  emit Finished();
}

void TVxInetUpdater::DropReply() {
  if (!Reply) return;
  QNetworkReply *reply = Reply;
  Reply = nullptr;
  // Disconnected before the abort so the abort's finished signal cannot re-enter ReplyFinished;
  // deleted later because it may be the sender whose slot is running.
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

void TVxInetUpdater::RemoveTemporaryFile() {
  // An empty file name means there is no temporary file, so Finish and the destructor can both
  // call this.
  if (TemporaryFile.fileName().isEmpty()) return;
  TemporaryFile.close();
  TemporaryFile.remove();
  TemporaryFile.setFileName(QString());
}

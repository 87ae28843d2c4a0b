#pragma once
// Fetches the update file over HTTP(S) into a temporary file and reads the
// published version from it, without blocking the window: the caller starts
// it, may cancel it, and hears Finished once, whatever the outcome.

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <string>
#include <vector>

#include "services/VxUpdateCheck.h"

class QNetworkReply;

class TVxInetUpdater : public QObject {
  Q_OBJECT
 public:
  // No update file is larger; a longer answer is not one.
  static constexpr qint64 MaxAnswerBytes = 64 * 1024;
  static constexpr int DefaultTimeoutMs = 15000;

  TVxInetUpdater(QString address, std::vector<std::string> sections, QString productVersion,
                 QObject *parent = nullptr);
  ~TVxInetUpdater() override;

  // Sends the request; Finished follows, at the latest after TimeoutMs.
  void Start();
  // Ends a running check as cancelled (Finished follows at once).
  void Cancel();

  int TimeoutMs = DefaultTimeoutMs;
  // The address the last request went to (with its stamp).
  QUrl RequestedAddress;
  // The published version; empty when none was found.
  QString Version;
  const TUpdateCheck &Check() const { return State; }
  // The temporary file the answer goes to while it arrives; empty when none.
  QString TemporaryFileName() const { return TemporaryFile.fileName(); }

 signals:
  void Finished();

 private:
  void ReplyReadyRead();
  void ReplyFinished();
  void TimedOut();
  void Fail(TUpdateFailure failure, int httpStatus = 0);
  void Finish();
  void DropReply();
  void RemoveTemporaryFile();

  QString Address;
  std::vector<std::string> Sections;
  TUpdateCheck State;
  QNetworkAccessManager Network;
  QPointer<QNetworkReply> Reply;
  QTimer Timer;
  QFile TemporaryFile;
};

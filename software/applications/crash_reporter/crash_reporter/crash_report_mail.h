#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct SharedClientInfo;

// One crash report e-mail, in the order its form fields go out.
struct CrashReportMail
{
    QString from;
    QString to;
    QString subject;
    QString text;
    QStringList cc;
    QList<QPair<QString, QString>> headers;
};

struct CrashReportMailInput
{
    const SharedClientInfo* info = nullptr;
    QString dumpPath;
    QDateTime crashTime;
    QString emailAddress; // the dialog's field, also when disabled
    QString comments;
    bool allowContact = false;
    QString reportAddress; // the maker's crash-report mailbox
    QString ccAddress;     // none when empty
    QString reporterVersion;
};

CrashReportMail composeCrashReportMail(const CrashReportMailInput& input);

#pragma once

#include "query/server_status.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vorbix::query {

// One line of the status command: a catalogue row and how its server answered.
struct ReportRow {
    QString caption;
    QString address; // host and game port, as players join it
    quint16 queryPort = 0;
    Protocol protocol = Protocol::A2s;
    ServerStatus status;
};

// A plain text table, one line a server, columns padded with blanks.
QByteArray textReport(const QList<ReportRow> &rows);
// {"servers": [...]}, one object a server with its player list; see README.
QByteArray jsonReport(const QList<ReportRow> &rows);

} // namespace vorbix::query

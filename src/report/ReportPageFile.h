#pragma once

#include "report/ReportPage.h"

#include <QDateTime>
#include <QTemporaryFile>
#include <QString>
#include <memory>

namespace scpc {

// What the page head needs from the run: the server's date stamp (read by the caller, so writing a page
// needs no database) and the partner logo number of the start-up settings.
struct ReportContext {
    QDateTime Stamp;
    quint8 PartnerLogo = 0;
};

// What a renderer hands back: where the finished page lies, and whether it is the error page of the
// bureau's error answer (which the caller stores at once outside result mode).
// The bytes written come back too: the page file is shared by every station started from the program's
// folder, so by the time it would be read again it may hold another station's customer; the report area
// shows these bytes instead.
struct RenderedReport {
    QString PagePath;
    bool ErrorAnswer = false;
    QByteArray Page;
};

// "Resposta.html" beside the program.
QString ReportFilePath();

// The partner logo heading the page: the logo folder plus the partner's file, the bare folder for a
// number without a partner.
QString LeftLogoFile(quint8 partnerLogo);

// A row of '=' separating the report's sections.
QString RuleLine(int length);

// What differs between the two channels' pages: the size of the error message, the length of the rule
// lines, and how a report body is closed (the XML report closes its centred table cell; the text report
// ends with an empty bold line and a rule of its own).
struct PageStyle {
    int MessageFontSize;
    int RuleLength;
    bool BodyClosesTable;
};
inline constexpr PageStyle XmlPageStyle{4, 110, true};
inline constexpr PageStyle SocketPageStyle{3, 83, false};

// The page file being written: lines ended by CR LF in Windows-1252. The lines go to a temporary file
// that replaces the page only at Close(), so a rendering that fails halfway leaves the previous page
// in place and nothing half-written is ever shown.
class ReportPageFile : public ReportPage {
public:
    // Opens the page for writing; raises ScpcError when the folder cannot take it.
    explicit ReportPageFile(const QString& path);
    ~ReportPageFile() override;
    ReportPageFile(const ReportPageFile&) = delete;
    ReportPageFile& operator=(const ReportPageFile&) = delete;

    void WriteLine(const QString& line) override;
    // Puts the finished page in place; raises ScpcError when it cannot.
    void Close();

    const QString& Path() const { return m_path; }
    // The page as written so far; once closed, the bytes put in place (whatever the file holds later).
    const QByteArray& Bytes() const { return m_bytes; }

    // The bytes of one line as they go into the file (without the line end).
    static QByteArray EncodeLine(const QString& line);

private:
    [[noreturn]] void Fail(const QString& what);

    QString m_path;
    QTemporaryFile m_file;
    QByteArray m_bytes;
    bool m_closed = false;
};

// Refuses an empty answer before anything is touched, then creates the page anew and writes its head
// (document head, logo band, hidden fields). The caller writes the body and the closing lines.
std::unique_ptr<ReportPageFile> WriteReportHead(const QString& answerText, const ReportContext& context);

// The error page body for the bureau's error answer, closing lines included. The message is the
// bureau's own text and is escaped here.
void WriteErrorBlock(ReportPage& page, const QString& message, const PageStyle& style);

// The lines that close a report body.
void WriteClosingLines(ReportPage& page, const PageStyle& style);

} // namespace scpc

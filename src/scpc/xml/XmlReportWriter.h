#pragma once

#include "model/ConsultationRecord.h"
#include "report/ReportPage.h"
#include "scpc/xml/AnswerIndex.h"

#include <QString>
#include <QStringList>

namespace scpc {

// The pieces every XML report body is made of: searches of the answer, escaped as they go into the page,
// and the page's recurring line kinds. Fixed texts are written as they stand; answer values always pass
// through Html() or the group writers, which escape them.
class XmlReportWriter {
public:
    XmlReportWriter(ReportPage& page, const AnswerIndex& index, const QString& consultationCode)
        : m_page(page), m_index(index), m_code(consultationCode) {}

    const QString& Code() const { return m_code; }
    const AnswerIndex& Index() const { return m_index; }

    // The answer's value, as it stands ("_" when absent).
    QString Value(const QString& name, const QString& group = QString(), int occurrence = 1) const {
        return AnswerValue(m_index, name, group, occurrence);
    }
    // The answer's value, ready for the page.
    QString Html(const QString& name, const QString& group = QString(), int occurrence = 1) const {
        return Escape(Value(name, group, occurrence));
    }
    static QString Escape(const QString& value) { return ReportPage::Escape(value); }

    void Line(const QString& line) { m_page.WriteLine(line); }
    // "<font color=#999999 size=3>" + title + "</font><br>"
    void Title(const QString& title);
    // A row of 110 '=' closing a section.
    void Rule();
    // "<font color=navy size=2>" + html + "</font><br>"
    void Data(const QString& html);
    void NadaConsta();
    void NaoInformado();
    // "<font color=black size=2>__________ " + name + " __________</font><br>"
    void SubHeading(const QString& name, bool capitalBlack = false);

    void Fields(const QString& group) { RenderGroupFields(m_page, m_index, group, m_code); }
    void Rows(const QString& group, const QStringList& labels, const QStringList& names, bool directOnly = false) {
        RenderGroupColumns(m_page, m_index, group, directOnly, false, labels, names, m_code);
    }
    void Lines(const QString& group, const QStringList& labels, const QStringList& names) {
        RenderGroupColumns(m_page, m_index, group, false, true, labels, names, m_code);
    }

private:
    ReportPage& m_page;
    const AnswerIndex& m_index;
    QString m_code;
};

// Cut to the first n characters, upper-cased when asked: how the record's text columns are filled.
QString RecordText(const QString& value, int length, bool upper);

// Bodies and record values of the three reports.
void WritePersonReport(XmlReportWriter& writer);
void SetPersonRecordValues(const XmlReportWriter& writer, ConsultationRecord& record);
bool IsScoreReportCode(const QString& code);
void WriteScoreReport(XmlReportWriter& writer);
void SetScoreRecordValues(const XmlReportWriter& writer, ConsultationRecord& record);
void WriteCompanyReport(XmlReportWriter& writer);
void SetCompanyRecordValues(const XmlReportWriter& writer, ConsultationRecord& record);

} // namespace scpc

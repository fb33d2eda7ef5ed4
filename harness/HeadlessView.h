#pragma once

#include "workflow/ConsultationView.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace scpc::harness {

// The main window as the workflow sees it, without a display: it keeps what it was told, so a test or a
// benchmark can drive start-up and whole consultations headless and read back the page, the icons and
// the reports.
class HeadlessView : public ConsultationView {
public:
    QObject* Owner() override { return nullptr; }
    QString DocumentText() const override { return m_document; }
    void SetDocumentText(const QString& text) override { m_document = text; }
    bool DocumentIsCpf() const override { return m_isCpf; }
    void SetDocumentKind(bool isCpf) override { m_isCpf = isCpf; }
    void SetDocumentField(const DocumentFieldSetup&) override { m_document.clear(); }
    void FocusDocument() override {}
    void ShowQueryTypes(const QStringList& items, int chosen) override {
        m_items = items;
        m_chosen = chosen;
    }
    void ChooseQueryType(int index) override { m_chosen = index; }
    QString ChosenQueryTypeText() const override { return m_items.value(m_chosen); }
    void ShowTypeDetails(const QString&) override {}
    void ShowStoreName(const QString&) override {}
    void ShowPage(WorkflowPage page, SlideDirection) override { m_page = page; }
    void SetCloseMinimiseEnabled(bool enabled) override { m_closeEnabled = enabled; }
    void ShowReport(const QString& path, const QByteArray& html) override {
        m_reports.append(path);
        m_pages.append(html);
    }
    void SetResultMode() override {}
    void ShowStoredType(const QString&, const QString&) override {}

    // The list's item for a consultation code ("222 - ..."), -1 when the list has none.
    int ItemOf(const QString& code) const {
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].startsWith(code + QStringLiteral(" - ")))
                return i;
        return -1;
    }

    QStringList m_items;
    int m_chosen = -1;
    QString m_document;
    bool m_isCpf = true;
    WorkflowPage m_page = WorkflowPage::Input;
    bool m_closeEnabled = true;
    QStringList m_reports; // the paths of the pages shown
    QList<QByteArray> m_pages; // and the pages themselves
};

} // namespace scpc::harness

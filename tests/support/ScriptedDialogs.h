#pragma once

#include "workflow/Dialogs.h"

#include <QList>
#include <QString>

#include <functional>

namespace scpc::test {

// The decision confirmation answered by script while it lives: each call takes the next answer (the
// last one repeats) and keeps the decision it was asked about.
class ScriptedConfirmation {
public:
    explicit ScriptedConfirmation(QList<bool> answers)
        : m_answers(std::move(answers)), m_guard([this](QObject*, const QString& wOpcoes) {
              m_asked.append(wOpcoes);
              return m_answers.value(m_asked.size() - 1, m_answers.isEmpty() ? false : m_answers.last());
          }) {}
    ScriptedConfirmation(const ScriptedConfirmation&) = delete;
    ScriptedConfirmation& operator=(const ScriptedConfirmation&) = delete;

    const QList<QString>& asked() const { return m_asked; }

private:
    QList<bool> m_answers;
    QList<QString> m_asked;
    ScopedConfirmationFactory m_guard;
};

// The complement window answered by script while it lives: "Prosseguir" (proceed) or back, with the
// fields the operator "typed" written over what the window was given. Keeps every request and the
// values the window started with.
class ScriptedComplement {
public:
    using Typing = std::function<void(ComplementData&)>;

    explicit ScriptedComplement(bool proceed, Typing typing = {})
        : m_proceed(proceed), m_typing(std::move(typing)),
          m_guard([this](QObject*, const ComplementWindowRequest& request, ComplementData& data) {
              m_requests.append(request);
              m_prefilled.append(data);
              if (m_typing)
                  m_typing(data);
              return m_proceed;
          }) {}
    ScriptedComplement(const ScriptedComplement&) = delete;
    ScriptedComplement& operator=(const ScriptedComplement&) = delete;

    const QList<ComplementWindowRequest>& requests() const { return m_requests; }
    const QList<ComplementData>& prefilled() const { return m_prefilled; }

private:
    bool m_proceed;
    Typing m_typing;
    QList<ComplementWindowRequest> m_requests;
    QList<ComplementData> m_prefilled;
    ScopedComplementFactory m_guard;
};

// The catalogue window played by script while it lives: the edit (if any) runs on the list it was
// given, as the operator's changes would; every opening is kept.
class ScriptedCatalogue {
public:
    struct Opening {
        QString wOpcoes;
        QString BancoLogado;
    };
    using Editing = std::function<void(QueryTypeList&)>;

    explicit ScriptedCatalogue(Editing editing = {})
        : m_editing(std::move(editing)),
          m_guard([this](QObject*, const QString& wOpcoes, const QString& BancoLogado, QueryTypeList& MTable) {
              m_openings.append({wOpcoes, BancoLogado});
              if (m_editing)
                  m_editing(MTable);
          }) {}
    ScriptedCatalogue(const ScriptedCatalogue&) = delete;
    ScriptedCatalogue& operator=(const ScriptedCatalogue&) = delete;

    const QList<Opening>& openings() const { return m_openings; }

private:
    Editing m_editing;
    QList<Opening> m_openings;
    ScopedCatalogueFactory m_guard;
};

} // namespace scpc::test

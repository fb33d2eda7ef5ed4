#pragma once

#include <QObject>
#include <QString>

namespace scpc {

// The magnetic-ink line at the foot of a Brazilian cheque (CMC-7) and the check digits of cheque data.
// A line is 30 digits once everything else is dropped:
//   bank (1-3) agency (4-7) | check of 9-18 (8) | compensation (9-11) cheque (12-17) type (18)
//   | check of 1-7 (19) | account (20-29) | check of 20-29 (30)
// and is printed as "<" 1-8 "<" 9-18 ">" 19-30 ":".
// The digit methods raise ScpcError for any character that is not 0-9; the line methods drop such
// characters first and report a wrong length in their result instead of raising.
class TCMC7 : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString CMC7 READ CMC7 WRITE SetCMC7)
    Q_PROPERTY(QString Compe READ Compe WRITE setCompe)
    Q_PROPERTY(QString Banco READ Banco WRITE setBanco)
    Q_PROPERTY(QString Agencia READ Agencia WRITE setAgencia)
    Q_PROPERTY(QString Conta READ Conta WRITE setConta)
    Q_PROPERTY(QString Cheque READ Cheque WRITE setCheque)
    Q_PROPERTY(bool Valido READ Valido WRITE setValido)
public:
    explicit TCMC7(QObject* AOwner = nullptr);

    // What the extractions and the parts say about a line without 30 digits.
    static const QString kInvalido;
    // What GeraCMC7 says when its parts do not make 30 digits.
    static const QString kParametrosIncorretos;

    // Weights 2, 1, 2, ... from the last digit; a product above 9 counts the sum of its digits;
    // 10 - (sum mod 10), where 10 gives "0".
    static QChar Modulo10(const QString& str);
    // Weights 2 to 9 from the last digit, repeating; 11 - (sum mod 11), where 10 and 11 give "0".
    static QChar DvsLinha1(const QString& Str);
    // Weights 9 down to 2 from the last digit, repeating; r = sum mod 11 is the digit, and r = 10 gives
    // "X" for bank "001", "P" for bank "237" and "0" for any other.
    static QChar Modulo11I(const QString& sNumero, const QString& sBanco);

    static bool ValidaCMC7(const QString& CMC7);
    static QString ExtrairComp(const QString& CMC7);
    static QString ExtrairBanco(const QString& CMC7);
    static QString ExtrairAgencia(const QString& CMC7);
    static QString ExtrairConta(const QString& CMC7);
    static QString ExtrairCheque(const QString& CMC7);
    // The printed line of these parts with its three check digits. A non-empty Prefixo replaces as
    // many leading characters of the account.
    static QString GeraCMC7(const QString& Banco, const QString& Agencia, const QString& Comp, const QString& Cheque,
                            const QString& Conta, const QString& Tipo, const QString& Prefixo);

    static QString FiltrarDigitos(const QString& text);
    static QChar DigitoChar(int digit);

    QString CMC7() const { return FCMC7; }
    // Keeps the line, validates it and splits it into its parts (each kInvalido when it is not valid).
    void SetCMC7(const QString& value);

    QString Compe() const { return FCompe; }
    void setCompe(const QString& value) { FCompe = value; }
    QString Banco() const { return FBanco; }
    void setBanco(const QString& value) { FBanco = value; }
    QString Agencia() const { return FAgencia; }
    void setAgencia(const QString& value) { FAgencia = value; }
    QString Conta() const { return FConta; }
    void setConta(const QString& value) { FConta = value; }
    QString Cheque() const { return FCheque; }
    void setCheque(const QString& value) { FCheque = value; }
    bool Valido() const { return FValido; }
    void setValido(bool value) { FValido = value; }

private:
    QString FCMC7;
    QString FCompe;
    QString FBanco;
    QString FAgencia;
    QString FConta;
    QString FCheque;
    bool FValido = false;
};

} // namespace scpc

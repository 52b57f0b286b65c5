#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "bean/card.h"
#include "card/submit_card_presenter_impl.h"

class ProcessButton;
class QLabel;
class GrowingTextEdit;
class QLineEdit;
class QPushButton;

// Adds a card or edits one: the type (a sheet of five), the bank or
// brokerage firm, the number (grouped by four except for "others"), the
// holder and a remark. Tab and Enter go from field to field; Enter in the
// last field saves.
class CardSubmitPage : public QWidget, public SubmitCardView {
    Q_OBJECT
public:
    explicit CardSubmitPage(std::optional<Card> initCard = std::nullopt, bool asSheet = false, QWidget* parent = nullptr);
    ~CardSubmitPage() override;

    // A dialog on desktop-wide windows, else a page; nothing opens while
    // nobody is logged in (the login toast shows).
    static void show(QWidget* context, const std::optional<Card>& initCard);

    void onSubmitFinished(bool success) override;

    int selectedType() const { return _selectedType; }
    bool saving() const { return _saving; }
    bool isEdit() const { return _initCard.has_value(); }
    QLineEdit* bankField() const { return _bank; }
    QLineEdit* cardNoField() const { return _cardNo; }
    QLineEdit* ownerField() const { return _owner; }
    GrowingTextEdit* remarkField() const { return _remark; }
    QPushButton* typeRow() const { return _typeRow; }
    ProcessButton* saveButton() const { return _save; }
    // The messages under the four fields, empty where there is none.
    QStringList fieldErrors() const;

    void setType(int type);
    void refreshCardNo();
    void _showTypeList();
    void _onSave();
    QString _getTitleName() const;
    QSize sizeHint() const override { return QSize(480, 600); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* buildField(QWidget* field, QLabel* label, QLabel* error);
    void applyTypeTexts();
    void onCardNoEdited(const QString& text);
    void closePage();

    std::optional<Card> _initCard;
    std::unique_ptr<SubmitCardPresenterImpl> _presenter;
    bool _saving = false;
    int _selectedType = Card::kTypeNormal;
    QPushButton* _typeRow = nullptr;
    QLabel* _typeValue = nullptr;
    QLabel* _bankLabel = nullptr;
    QLineEdit* _bank = nullptr;
    QLineEdit* _cardNo = nullptr;
    QLineEdit* _owner = nullptr;
    GrowingTextEdit* _remark = nullptr;
    QList<QLabel*> _errors;
    ProcessButton* _save = nullptr;
};

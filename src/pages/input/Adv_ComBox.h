#pragma once
// A combo box whose left click opens its owner's second-source menu instead
// of its own list: it sends the parent the click of the source button.
#include <QComboBox>

class CAdv_ComBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kSourceButtonId = 2729;
    explicit CAdv_ComBox(QWidget* parent = nullptr) : QComboBox(parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showPopup() override {}
};

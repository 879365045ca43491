#pragma once

#include <QLineEdit>
#include <QPixmap>

// A line edit for filter boxes above lists: a search icon, a placeholder and arrow-key signals.
class SearchField : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr const char* ICON_PATH = "tarnix:/tarnix_widgets/icons/search.svg";

    explicit SearchField(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    const QPixmap& searchIcon() const { return m_searchIcon; }

signals:
    void upPressed();
    void downPressed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void loadIcon();
    int frameWidth() const;

    QPixmap m_searchIcon;
};

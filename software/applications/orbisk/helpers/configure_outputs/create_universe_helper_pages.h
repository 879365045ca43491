#pragma once

// The pages on which Art-Net and sACN universes are typed as ranges
// ("1-4, 8, 10"); the Art-Net page keeps its Net, Sub-Net and Universe boxes
// in step with the text.

#include "orbisk/widgets/util/helper/helper_page.h"

#include "lx_objects/universe.h"

#include <QList>

class LumekTitleLabel;
class QCheckBox;
class QLabel;
class QSpinBox;
class UniverseRangeEdit;

// What the two pages share: the typed keys, whether all of them exist and
// the message that says so.
class CreateUniverseHelperPageBase : public HelperPage
{
    Q_OBJECT

public:
    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;

    const QList<UniverseKey> &keys() const { return m_keys; }
    bool allExist() const { return m_allExist; }
    UniverseRangeEdit *rangeEdit() const { return m_edit; }
    QLabel *messageLabel() const { return m_message; }

    // A key that the text names twice is kept once, where it first appears.
    static QList<UniverseKey> uniqueKeys(const QList<UniverseKey> &keys);

protected:
    CreateUniverseHelperPageBase(QWidget *wizard, quint16 protocol);
    // The edit's keys replace the list when they differ from it.
    void updateKeys();
    void refreshMessage();

    LumekTitleLabel *m_title;
    QLabel *m_universesLabel;
    UniverseRangeEdit *m_edit;
    QLabel *m_message;
    QString m_allExistText;

private:
    QList<UniverseKey> m_keys;
    bool m_allExist = false;
};

class CreateArtNetUniverseHelperPage : public CreateUniverseHelperPageBase
{
    Q_OBJECT

public:
    explicit CreateArtNetUniverseHelperPage(QWidget *wizard);

    void retranslateUi() override;
    void entered() override;

    void syncFromText();
    void syncFromSpinBoxes();

    static quint16 portAddress(int net, int subNet, int universe)
    {
        return quint16(((net << 8) & 0x7FFF) | ((subNet * 16) & 0xFF) | (universe & 0xF));
    }

    QSpinBox *netBox() const { return m_net; }
    QSpinBox *subNetBox() const { return m_subNet; }
    QSpinBox *universeBox() const { return m_universe; }
    QCheckBox *wholeSubNetBox() const { return m_wholeSubNet; }

private:
    QLabel *m_netLabel;
    QLabel *m_subNetLabel;
    QLabel *m_universeLabel;
    QSpinBox *m_net;
    QSpinBox *m_subNet;
    QSpinBox *m_universe;
    QCheckBox *m_wholeSubNet;
};

class CreateSacnUniverseHelperPage : public CreateUniverseHelperPageBase
{
    Q_OBJECT

public:
    explicit CreateSacnUniverseHelperPage(QWidget *wizard);

    void retranslateUi() override;
    void entered() override;
    void onTextEdited();
};

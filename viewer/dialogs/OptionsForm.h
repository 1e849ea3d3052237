#pragma once

#include "SharedDialog.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TImageCache;
class TLinkLabel;

// "Glimmora Options": start at log-in, fade speed, play panel mode and the download cache. It keeps
// nothing of its own: every showing fills it from the live settings, and only "Save" writes them.
class TOptionsForm : public TSharedDialog {
    Q_OBJECT
public:
    TOptionsForm();

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QCheckBox* cbStartup;
    QGroupBox* rgPultShowMode;
    QButtonGroup* rgPultShowModeItems; // ids 0..2, the radio group's item indexes
    QLabel* Label2;
    QSlider* tbFade;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* StaticText1;
    QCheckBox* cbUseCache;
    QRadioButton* rbUnlimited;
    QRadioButton* rbCacheMax;
    QSpinBox* eCacheSize; // the edit and its up-down in one
    QLabel* Label1;
    QLabel* lCacheSize;
    TLinkLabel* lClearCache;
    QPushButton* Button1;
    QPushButton* Button2;

    // The radio group's selected item, -1 for none.
    int ShowModeItem() const;
    void SetShowModeItem(int item);

    void FormShow();
    // Writes every setting, whether changed or not; a write that fails raises and the rest is left.
    void Button1Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeBasicPage();
    QWidget* MakeCachePage();
    static TImageCache& Cache();
};

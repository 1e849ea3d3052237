/*
 * Builds and runs the options dialog, which has two pages. The first holds startup, the play
 * panel's show mode and the fade speed; the second holds the download cache's use, size limit,
 * current size and clearing. On each show, FormShow loads the controls from the configuration
 * file, the program's fade value, the cache and the play panel. Save runs Button1Click, which
 * writes them back in turn, and then closes the dialog. FormShow, Button1Click and Button3Click
 * run through Guarded. An exception, such as the one Cache throws when no download cache is set
 * up, skips the rest of that handler.
 */
#include "OptionsForm.h"

#include "ExceptionBox.h"
#include "Exceptions.h"
#include "GlimmoraProgram.h"
#include "ImageCache.h"
#include "IniFile.h"
#include "LinkLabel.h"
#include "LoaderOwner.h"
#include "OptionsValues.h"
#include "ProcessValues.h"
#include "Pult.h"
#include "Shell.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Section of the configuration file for the basic settings.
const QString Basic = QStringLiteral("Basic");

// Creates a widget from the given constructor arguments and gives it an object name.
template <class Widget, class... Args> Widget* Named(const char* name, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TOptionsForm::TOptionsForm()
    : TSharedDialog(QStringLiteral("OptionsForm"), QStringLiteral("Glimmora Options"), QSize(333, 328)) {
    PageControl1 = Named<QTabWidget>("PageControl1");
    PageControl1->addTab(MakeBasicPage(), QStringLiteral("Basic"));
    PageControl1->addTab(MakeCachePage(), QStringLiteral("Cache"));

    Button1 = Named<QPushButton>("Button1", QStringLiteral("Save"));
    Button2 = Named<QPushButton>("Button2", QStringLiteral("Cancel"));
    Button1->setDefault(true);
    // The dialog closes with "OK" whatever the writes do: a failure is shown, and what was written
    // before it stays written.
    connect(Button1, &QPushButton::clicked, this, [this] {
        Guarded(this, [this] { Button1Click(); });
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    LayOutPagesAndButtons(*this, PageControl1, Button1, Button2);
}

QWidget* TOptionsForm::MakeBasicPage() {
    TabSheet1 = Named<QWidget>("TabSheet1");
    cbStartup = Named<QCheckBox>("cbStartup", QStringLiteral("Load with Windows"));

    rgPultShowMode = Named<QGroupBox>("rgPultShowMode", QStringLiteral(" Play panel mode "));
    rgPultShowModeItems = new QButtonGroup(rgPultShowMode);
    auto* items = new QVBoxLayout(rgPultShowMode);
    const QString captions[] = {QStringLiteral("Show"), QStringLiteral("Show if window size enough"),
                                QStringLiteral("Do not show")};
    // Button ids 0 to 2 are the radio items that ShowModeItem and SetShowModeItem deal in.
    for (int item = 0; item < 3; ++item) {
        auto* button = new QRadioButton(captions[item], rgPultShowMode);
        rgPultShowModeItems->addButton(button, item);
        items->addWidget(button);
    }

    Label2 = Named<QLabel>("Label2", QStringLiteral("Fade speed:"));
    tbFade = Named<QSlider>("tbFade", Qt::Horizontal);
    // The slider ranges from 0 to 200 and starts at 100 until FormShow loads the program's fade
    // value.
    tbFade->setRange(0, 200);
    tbFade->setTickInterval(25);
    tbFade->setTickPosition(QSlider::TicksBelow);
    tbFade->setValue(100);
    Label3 = Named<QLabel>("Label3", QStringLiteral("Slowly"));
    Label4 = Named<QLabel>("Label4", QStringLiteral("Faster"));

    auto* ends = new QHBoxLayout;
    ends->addWidget(Label3);
    ends->addStretch();
    ends->addWidget(Label4);
    auto* page = new QVBoxLayout(TabSheet1);
    page->addWidget(cbStartup);
    page->addWidget(rgPultShowMode);
    page->addWidget(Label2);
    page->addWidget(tbFade);
    page->addLayout(ends);
    page->addStretch();
    return TabSheet1;
}

QWidget* TOptionsForm::MakeCachePage() {
    TabSheet2 = Named<QWidget>("TabSheet2");
    StaticText1 =
        Named<QLabel>("StaticText1", QStringLiteral("These settings concern for images from the Web only"));
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setWordWrap(true);
    QPalette navy = StaticText1->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    StaticText1->setPalette(navy);

    cbUseCache = Named<QCheckBox>("cbUseCache", QStringLiteral("Use cache"));
    rbUnlimited = Named<QRadioButton>("rbUnlimited", QStringLiteral("Unlimited size"));
    rbCacheMax = Named<QRadioButton>("rbCacheMax", QStringLiteral("Maximum size (MB):"));
    rbUnlimited->setChecked(true);

    // The up-down's position shown in an edit that takes no typing.
    eCacheSize = Named<QSpinBox>("eCacheSize");
    // Steps of 50 MB, starting at 50.
    eCacheSize->setRange(50, 1000000);
    eCacheSize->setSingleStep(50);
    eCacheSize->setValue(50);
    eCacheSize->setAlignment(Qt::AlignRight);
    if (auto* edit = eCacheSize->findChild<QLineEdit*>())
        edit->setReadOnly(true);

    Label1 = Named<QLabel>("Label1", QStringLiteral("Current cache size:"));
    lCacheSize = Named<QLabel>("lCacheSize");
    lClearCache = new TLinkLabel(QStringLiteral("lClearCache"), QStringLiteral("Clear cache"));
    lClearCache->setFont(TahomaFont(12));
    SetUnderlined(*lClearCache, true);
    // Clearing runs guarded, so a missing cache does not get past this handler.
    connect(lClearCache, &TLinkLabel::Click, this, [this] { Guarded(this, [this] { Button3Click(); }); });

    auto* limit = new QHBoxLayout;
    limit->addWidget(rbCacheMax);
    limit->addWidget(eCacheSize);
    auto* size = new QHBoxLayout;
    size->addWidget(Label1);
    size->addWidget(lCacheSize, 1);
    auto* page = new QVBoxLayout(TabSheet2);
    page->addWidget(StaticText1);
    page->addWidget(cbUseCache);
    page->addWidget(rbUnlimited);
    page->addLayout(limit);
    page->addSpacing(12);
    page->addLayout(size);
    page->addWidget(lClearCache);
    page->addStretch();
    return TabSheet2;
}

TImageCache& TOptionsForm::Cache() {
    // Throws rather than handing back a null reference when the loaders or their cache are
    // missing.
    if (!Program().Loaders || !Program().Loaders->Cache())
        throw Exception(QStringLiteral("The download cache is not set up"));
    return *Program().Loaders->Cache();
}

int TOptionsForm::ShowModeItem() const {
    // Returns -1 when no item is checked.
    return rgPultShowModeItems->checkedId();
}

void TOptionsForm::SetShowModeItem(int item) {
    // An exclusive group cannot lose its choice: let go of it to select no item.
    rgPultShowModeItems->setExclusive(false);
    // An item outside 0 to 2, such as -1, leaves every button unchecked.
    for (QAbstractButton* button : rgPultShowModeItems->buttons())
        button->setChecked(rgPultShowModeItems->id(button) == item);
    rgPultShowModeItems->setExclusive(true);
}

void TOptionsForm::showEvent(QShowEvent* event) {
    // Loads the controls before the base class centres and shows the dialog.
    Guarded(this, [this] { FormShow(); });
    TSharedDialog::showEvent(event);
}

void TOptionsForm::FormShow() {
    // Cache is asked first, so without a cache none of the controls below is loaded.
    TImageCache& cache = Cache();
    const bool ready = cache.Ready();
    // The clear link only works while the cache is ready.
    lClearCache->setEnabled(ready);
    cbStartup->setChecked(Program().ConfIni->ReadBool(Basic, QStringLiteral("WinLoad"), false));
    cbUseCache->setChecked(cache.Enabled());
    rbUnlimited->setChecked(cache.UnlimitedSize());
    rbCacheMax->setChecked(!cache.UnlimitedSize());
    // The up-down holds its position within its range.
    eCacheSize->setValue(
        int(qBound(qint64(0), BytesToMegabytes(cache.MaxSize()), qint64(eCacheSize->maximum()))));
    tbFade->setValue(Program().FadeValue);
    lCacheSize->setText(CacheSizeText(cache));
    PageControl1->setCurrentIndex(0);
    // With no play panel, no show-mode item is selected.
    SetShowModeItem(Program().PultForm ? ShowModeRadioItem(Program().PultForm->ShowMode) : -1);
}

void TOptionsForm::Button1Click() {
    // The panel is hidden before any setting changes.
    if (Program().PultForm)
        Program().PultForm->hide();
    Program().FadeValue = tbFade->value();
    Program().ConfIni->WriteInteger(Basic, QStringLiteral("FadeValue"), Program().FadeValue);
    Program().ConfIni->WriteBool(Basic, QStringLiteral("WinLoad"), cbStartup->isChecked());
    shell::SetAutostart(cbStartup->isChecked(), QCoreApplication::applicationFilePath());
    TImageCache& cache = Cache();
    cache.SetEnabled(cbUseCache->isChecked());
    cache.SetUnlimitedSize(rbUnlimited->isChecked());
    cache.SetMaxSize(MegabytesToBytes(eCacheSize->value()));
    // Cache settings go to the common file under "Cache", not to the configuration file.
    cache.SaveToIni(*Program().CommonIni, QStringLiteral("Cache"));
    cache.Clear(false);
    // When RadioItemShowMode gives a value below zero, the show mode is neither written nor
    // applied. Everything above is already saved.
    const int showMode = RadioItemShowMode(ShowModeItem());
    if (showMode < 0)
        return;
    Program().ConfIni->WriteInteger(QStringLiteral("PlayControl"), QStringLiteral("ShowMode"), showMode);
    if (Program().PultForm)
        Program().PultForm->ShowMode = showMode;
}

void TOptionsForm::Button3Click() {
    TImageCache& cache = Cache();
    cache.Clear(true);
    // The label is refreshed from the cache's size after clearing.
    lCacheSize->setText(ClearedCacheSizeText(cache.CacheSize()));
}

#include "Fitting.h"
#include "PathParts.h"
#include "ProcessValues.h"
#include "Resampler.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

void TForm1::NormalizeImage(TForm1* f, int IsEffect) {
    (void)IsEffect; // every caller passes 0; it never had an effect
    f->Image1->Proportional = false;
    if (!f->IsEmpty) {
        if (f->RealSize) {
            f->Image1->resize(f->RealWidth, f->RealHeight);
        } else {
            const QImage& picture = f->Image1->Picture();
            const QSize fitted = FitPictureSize(picture.width(), picture.height(), f->MaxSize);
            f->Image1->resize(fitted);
            if (fitted != picture.size() && !fitted.isEmpty())
                f->Image1->SetPicture(ResampleCubic(picture, fitted));
        }
        f->Image1->resize(f->Image1->Picture().size());
    }

    TLayoutInput in;
    in.Image1 = f->Image1->geometry();
    in.Shape1 = f->Shape1->pos();
    in.Label1Left = f->Label1->x();
    in.IsEmpty = f->IsEmpty;
    in.CaptionVisible = f->CaptionVisible;
    f->ShowLabel();
    in.Label1Height = f->Label1->height();
    const TLayout layout = LayoutAroundPicture(in);
    f->Shape1->setGeometry(layout.Shape1);
    f->Label1->move(layout.Label1);
    f->Label3->move(layout.Label3);
    f->lLoading->move(layout.lLoading);

    // The frame tiles are laid out here once picture frames exist; the plain frame needs nothing.
    // The play panel follows its window here once the panel exists.

    WriteWindowSetting(f->ID, QStringLiteral("ImageWidth"), f->Image1->width());
    WriteWindowSetting(f->ID, QStringLiteral("ImageHeight"), f->Image1->height());
    f->RefreshShape();
}

void TForm1::ShowLabel() {
    QString text;
    if (FileAsCaption)
        text = pathparts::FileNamePart(GetCurPlayItem());
    else if (IsHistory)
        text = HistoryList.CurListItem(HistoryList.Caption);
    else
        text = ImageCaption;
    if (!CaptionVisible)
        text.clear();
    Label1->SetCaption(text);
    Label3->SetCaption(Label1->text());
    RefreshShape();
}

void TForm1::Label1Click() {
    FileAsCaption = !FileAsCaption;
    ShowLabel();
}

namespace {

void Fade(TForm1* window, TFadeDirection direction, int goal) {
    QPointer<TForm1> alive(window);
    window->Fading = true;
    TFadeHooks hooks;
    hooks.Alpha = [window] {
        return window->AlphaBlendValue();
    };
    hooks.SetAlpha = [window](int value) {
        window->SetAlphaBlendValue(value);
    };
    hooks.ProcessMessages = [] {
        QCoreApplication::processEvents();
    };
    hooks.Sleep = [](int ms) {
        QThread::msleep(ms);
    };
    hooks.Alive = [alive] {
        return !alive.isNull();
    };
    RunFade(direction, goal, FadeStep(FadeValue), hooks);
    if (alive)
        window->Fading = false;
}

} // namespace

void TForm1::FadeIn() {
    Fade(this, TFadeDirection::Down, 0);
}

void TForm1::FadeOut() {
    // A resting opacity above 255 (a hand-edited setting) ends the fade at 255.
    Fade(this, TFadeDirection::Up, qMin(MaxBlendValue, 255));
}

void TForm1::RefreshShape() {
    // The window takes the size of its visible controls.
    QRect bounds;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && widget->isVisibleTo(this))
            bounds = bounds.united(widget->geometry());
    }
    if (!bounds.isEmpty())
        resize(bounds.right() + 1, bounds.bottom() + 1);
    if (!FMaskPending) {
        FMaskPending = true;
        QTimer::singleShot(0, this, [this] { UpdateMask(); });
    }
}

void TForm1::UpdateMask() {
    FMaskPending = false;
    if (size().isEmpty())
        return;
    // Everything drawn in the key colour is left out of the window, as a colour-keyed window shows.
    QRegion region = FMask.Build(*this);
    if (region.isEmpty())
        region = QRegion(0, 0, 1, 1); // nothing to show; an empty mask would show everything
    if (region != mask())
        setMask(region);
}

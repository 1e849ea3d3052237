#include "ScriptComponents.h"

#include "Components.h"
#include "EditorForm.h"
#include "SourceEditor.h"
#include "TextFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace oseditor {

namespace {

using Name = const QString&;

bool Is(Name name, const char* member) {
    return TScriptObject::IsName(name, member);
}

int IntArg(const TVariant& value) {
    const qint64 number = value.ToInteger();
    if (number < INT_MIN || number > INT_MAX)
        throw EScriptError(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
    return static_cast<int>(number);
}

// Text the way the class library hands it to scripts: lines separated by CR LF.
QString WithCrLf(const QString& text) {
    return NormalizeLineBreaks(text, LineBreak::CrLf);
}

QString WithLf(const QString& text) {
    return NormalizeLineBreaks(text, LineBreak::Lf);
}

// Where a list of lines lives: a memo or the source editor.
class TLinesHost {
public:
    virtual ~TLinesHost() = default;
    virtual QStringList Lines() const = 0;
    virtual void SetLines(const QStringList& lines) = 0;
    virtual void Add(const QString& line) = 0;
};

class TMemoLinesHost : public TLinesHost {
public:
    explicit TMemoLinesHost(QPlainTextEdit* memo) : FMemo(memo) {}
    QStringList Lines() const override { return MemoLines(Memo()); }
    void SetLines(const QStringList& lines) override {
        QString text;
        for (const QString& line : lines)
            text += line + QLatin1Char('\n');
        Memo().setPlainText(text);
    }
    void Add(const QString& line) override { MemoAddLine(Memo(), line); }

private:
    QPlainTextEdit& Memo() const {
        if (!FMemo)
            throw EScriptError(QStringLiteral("The memo no longer exists"));
        return *FMemo;
    }
    QPointer<QPlainTextEdit> FMemo;
};

class TEditorLinesHost : public TLinesHost {
public:
    explicit TEditorLinesHost(TSourceEditor* editor) : FEditor(editor) {}
    QStringList Lines() const override {
        const QString text = Editor().text();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    void SetLines(const QStringList& lines) override { Editor().setText(lines.join(QLatin1Char('\n'))); }
    void Add(const QString& line) override {
        TSourceEditor& editor = Editor();
        if (editor.text().isEmpty())
            editor.setText(WithLf(line));
        else
            editor.append(QLatin1Char('\n') + WithLf(line));
    }

private:
    TSourceEditor& Editor() const {
        if (!FEditor)
            throw EScriptError(QStringLiteral("The editor no longer exists"));
        return *FEditor;
    }
    QPointer<TSourceEditor> FEditor;
};

// Lines of a memo or the editor, as a string list: Add, Insert, Delete, Clear, IndexOf, Count, Text,
// Strings[i] and the default index.
class TLinesObject : public TScriptObject {
public:
    explicit TLinesObject(std::unique_ptr<TLinesHost> host) : FHost(std::move(host)) {}
    QString ClassName() const override { return QStringLiteral("TStrings"); }

    bool GetProperty(Name name, TVariant& value) override {
        if (Is(name, "Count"))
            value = static_cast<qint64>(FHost->Lines().size());
        else if (Is(name, "Text")) {
            QString text;
            for (const QString& line : FHost->Lines())
                text += line + QStringLiteral("\r\n");
            value = text;
        } else
            return false;
        return true;
    }
    bool SetProperty(Name name, const TVariant& value) override {
        if (!Is(name, "Text"))
            return false;
        FHost->SetLines(SplitLines(value.ToText()));
        return true;
    }
    bool GetIndexed(Name name, TVariantSpan index, TVariant& value) override {
        if (!name.isEmpty() && !Is(name, "Strings"))
            return false;
        CheckArgCount(index, 1, 1);
        const QStringList lines = FHost->Lines();
        value = lines[CheckIndex(index[0], lines.size())];
        return true;
    }
    bool SetIndexed(Name name, TVariantSpan index, const TVariant& value) override {
        if (!name.isEmpty() && !Is(name, "Strings"))
            return false;
        CheckArgCount(index, 1, 1);
        QStringList lines = FHost->Lines();
        lines[CheckIndex(index[0], lines.size())] = value.ToText();
        FHost->SetLines(lines);
        return true;
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        if (Is(name, "Add") || Is(name, "Append")) {
            CheckArgCount(args, 1, 1);
            const QString line = args[0].ToText();
            const qint64 index = FHost->Lines().size();
            FHost->Add(line);
            if (Is(name, "Add"))
                result = index;
        } else if (Is(name, "Insert")) {
            CheckArgCount(args, 2, 2);
            QStringList lines = FHost->Lines();
            lines.insert(CheckIndex(args[0], lines.size() + 1), args[1].ToText());
            FHost->SetLines(lines);
        } else if (Is(name, "Delete")) {
            CheckArgCount(args, 1, 1);
            QStringList lines = FHost->Lines();
            lines.removeAt(CheckIndex(args[0], lines.size()));
            FHost->SetLines(lines);
        } else if (Is(name, "Clear")) {
            CheckArgCount(args, 0, 0);
            FHost->SetLines({});
        } else if (Is(name, "IndexOf")) {
            CheckArgCount(args, 1, 1);
            const QString wanted = args[0].ToText();
            const QStringList lines = FHost->Lines();
            qint64 found = -1;
            for (qsizetype i = 0; i < lines.size() && found < 0; ++i)
                if (lines[i].compare(wanted, Qt::CaseInsensitive) == 0)
                    found = i;
            result = found;
        } else if (Is(name, "BeginUpdate") || Is(name, "EndUpdate")) {
            CheckArgCount(args, 0, 0);
        } else
            return false;
        return true;
    }

private:
    static int CheckIndex(const TVariant& index, qsizetype count) {
        const qint64 i = index.ToInteger();
        if (i < 0 || i >= count)
            throw EScriptError(QStringLiteral("List index out of bounds (%1)").arg(i),
                               QStringLiteral("EStringListError"));
        return static_cast<int>(i);
    }

    std::unique_ptr<TLinesHost> FHost;
};

// Any component: its name and class.
class TComponentObject : public TScriptObject {
public:
    explicit TComponentObject(QObject* component) : FComponent(component) {}
    QString ClassName() const override {
        return FComponent ? ScriptClass(FComponent) : QStringLiteral("TComponent");
    }

    bool GetProperty(Name name, TVariant& value) override {
        if (!Is(name, "Name"))
            return false;
        value = Component()->objectName();
        return true;
    }

protected:
    QObject* Component() const {
        if (!FComponent)
            throw EScriptError(QStringLiteral("The component no longer exists"));
        return FComponent;
    }

private:
    QPointer<QObject> FComponent;
};

// A control: visibility, position, size, focus; the caption and check state of buttons.
class TControlObject : public TComponentObject {
public:
    explicit TControlObject(QWidget* control) : TComponentObject(control) {}

    bool GetProperty(Name name, TVariant& value) override {
        QWidget* w = Control();
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (Is(name, "Visible"))
            value = w->isWindow() ? w->isVisible() : !w->isHidden();
        else if (Is(name, "Enabled"))
            value = w->isEnabled();
        else if (Is(name, "Left"))
            value = w->x();
        else if (Is(name, "Top"))
            value = w->y();
        else if (Is(name, "Width"))
            value = w->width();
        else if (Is(name, "Height"))
            value = w->height();
        else if (Is(name, "Hint"))
            value = w->toolTip();
        else if (Is(name, "Focused"))
            value = w->hasFocus();
        else if (button && Is(name, "Caption"))
            value = button->text();
        else if (button && button->isCheckable() && Is(name, "Checked"))
            value = button->isChecked();
        else
            return TComponentObject::GetProperty(name, value);
        return true;
    }
    bool SetProperty(Name name, const TVariant& value) override {
        QWidget* w = Control();
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (Is(name, "Visible"))
            w->setVisible(value.ToBoolean());
        else if (Is(name, "Enabled"))
            w->setEnabled(value.ToBoolean());
        else if (Is(name, "Left"))
            w->move(IntArg(value), w->y());
        else if (Is(name, "Top"))
            w->move(w->x(), IntArg(value));
        else if (Is(name, "Width"))
            SetWidth(w, std::max(0, IntArg(value)));
        else if (Is(name, "Height"))
            SetHeight(w, std::max(0, IntArg(value)));
        else if (Is(name, "Hint"))
            w->setToolTip(value.ToText());
        else if (button && Is(name, "Caption"))
            button->setText(value.ToText());
        else if (button && button->isCheckable() && Is(name, "Checked"))
            button->setChecked(value.ToBoolean());
        else
            return false;
        return true;
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        QWidget* w = Control();
        if (Is(name, "Show") || Is(name, "Hide") || Is(name, "SetFocus") || Is(name, "Repaint") ||
            Is(name, "Refresh") || Is(name, "Update") || Is(name, "BringToFront")) {
            CheckArgCount(args, 0, 0);
            if (Is(name, "Show"))
                w->show();
            else if (Is(name, "Hide"))
                w->hide();
            else if (Is(name, "SetFocus"))
                w->setFocus();
            else if (Is(name, "BringToFront"))
                w->raise();
            else
                w->repaint();
            return true;
        }
        return TComponentObject::CallMethod(name, args, result);
    }

protected:
    QWidget* Control() const { return static_cast<QWidget*>(Component()); }

    // A control of fixed size keeps it fixed; the layout places the others.
    static void SetWidth(QWidget* w, int width) {
        if (w->minimumWidth() == w->maximumWidth())
            w->setFixedWidth(width);
        else
            w->resize(width, w->height());
    }
    static void SetHeight(QWidget* w, int height) {
        if (w->minimumHeight() == w->maximumHeight())
            w->setFixedHeight(height);
        else
            w->resize(w->width(), height);
    }
};

// A multi-line text box.
class TMemoObject : public TControlObject {
public:
    explicit TMemoObject(QPlainTextEdit* memo) : TControlObject(memo) {}

    bool GetProperty(Name name, TVariant& value) override {
        if (Is(name, "Text"))
            value = WithCrLf(Memo()->toPlainText());
        else if (Is(name, "Lines"))
            value = TScriptObjectRef(std::make_shared<TLinesObject>(LinesOf()));
        else if (Is(name, "ReadOnly"))
            value = Memo()->isReadOnly();
        else
            return TControlObject::GetProperty(name, value);
        return true;
    }
    bool SetProperty(Name name, const TVariant& value) override {
        if (Is(name, "Text"))
            Memo()->setPlainText(WithLf(value.ToText()));
        else if (Is(name, "ReadOnly"))
            Memo()->setReadOnly(value.ToBoolean());
        else
            return TControlObject::SetProperty(name, value);
        return true;
    }
    // Memo1.Lines[i], as the engine reads and writes an indexed member.
    bool GetIndexed(Name name, TVariantSpan index, TVariant& value) override {
        return Is(name, "Lines") && LinesOf().GetIndexed(QString(), index, value);
    }
    bool SetIndexed(Name name, TVariantSpan index, const TVariant& value) override {
        return Is(name, "Lines") && LinesOf().SetIndexed(QString(), index, value);
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        if (Is(name, "Clear") || Is(name, "SelectAll")) {
            CheckArgCount(args, 0, 0);
            if (Is(name, "Clear"))
                Memo()->clear();
            else
                Memo()->selectAll();
            return true;
        }
        return TControlObject::CallMethod(name, args, result);
    }

private:
    QPlainTextEdit* Memo() const { return static_cast<QPlainTextEdit*>(Control()); }
    TLinesObject LinesOf() const { return TLinesObject(std::make_unique<TMemoLinesHost>(Memo())); }
};

// The source editor's font; only its colour can be changed.
class TFontObject : public TScriptObject {
public:
    explicit TFontObject(TSourceEditor* editor) : FEditor(editor) {}
    QString ClassName() const override { return QStringLiteral("TFont"); }
    bool GetProperty(Name name, TVariant& value) override {
        if (Is(name, "Color"))
            value = static_cast<qint64>(Editor()->FontColor());
        else if (Is(name, "Name"))
            value = QStringLiteral("Courier New");
        else if (Is(name, "Size"))
            value = 10;
        else
            return false;
        return true;
    }
    bool SetProperty(Name name, const TVariant& value) override {
        if (!Is(name, "Color"))
            return false;
        Editor()->SetFontColor(static_cast<TColor>(value.ToInteger()));
        return true;
    }

private:
    TSourceEditor* Editor() const {
        if (!FEditor)
            throw EScriptError(QStringLiteral("The editor no longer exists"));
        return FEditor;
    }
    QPointer<TSourceEditor> FEditor;
};

// The source editor.
class TEditorObject : public TControlObject {
public:
    explicit TEditorObject(TSourceEditor* editor) : TControlObject(editor) {}

    bool GetProperty(Name name, TVariant& value) override {
        TSourceEditor* e = Editor();
        if (Is(name, "Text"))
            value = WithCrLf(e->text());
        else if (Is(name, "Lines"))
            value = TScriptObjectRef(std::make_shared<TLinesObject>(LinesOf()));
        else if (Is(name, "SelStart"))
            value = e->SelStart();
        else if (Is(name, "SelEnd"))
            value = e->SelEnd();
        else if (Is(name, "SelText"))
            value = WithCrLf(e->selectedText());
        else if (Is(name, "ReadOnly"))
            value = e->isReadOnly();
        else if (Is(name, "ActiveLineColor"))
            value = static_cast<qint64>(e->ActiveLineColor());
        else if (Is(name, "Font"))
            value = TScriptObjectRef(std::make_shared<TFontObject>(e));
        else
            return TControlObject::GetProperty(name, value);
        return true;
    }
    bool SetProperty(Name name, const TVariant& value) override {
        TSourceEditor* e = Editor();
        if (Is(name, "Text"))
            e->setText(WithLf(value.ToText()));
        else if (Is(name, "SelStart"))
            e->SetSel(IntArg(value), IntArg(value));
        else if (Is(name, "SelEnd"))
            e->SetSel(e->SelStart(), IntArg(value));
        else if (Is(name, "ReadOnly"))
            e->setReadOnly(value.ToBoolean());
        else if (Is(name, "ActiveLineColor"))
            e->SetActiveLineColor(static_cast<TColor>(value.ToInteger()));
        else
            return TControlObject::SetProperty(name, value);
        return true;
    }
    bool GetIndexed(Name name, TVariantSpan index, TVariant& value) override {
        return Is(name, "Lines") && LinesOf().GetIndexed(QString(), index, value);
    }
    bool SetIndexed(Name name, TVariantSpan index, const TVariant& value) override {
        return Is(name, "Lines") && LinesOf().SetIndexed(QString(), index, value);
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        if (Is(name, "Clear") || Is(name, "SelectAll")) {
            CheckArgCount(args, 0, 0);
            if (Is(name, "Clear"))
                Editor()->clear();
            else
                Editor()->selectAll();
            return true;
        }
        return TControlObject::CallMethod(name, args, result);
    }

private:
    TSourceEditor* Editor() const { return static_cast<TSourceEditor*>(Control()); }
    TLinesObject LinesOf() const { return TLinesObject(std::make_unique<TEditorLinesHost>(Editor())); }
};

// The window: its caption and size, closing, and its components.
class TFormObject : public TControlObject {
public:
    explicit TFormObject(TForm1& form) : TControlObject(&form), FForm(&form) {}

    bool GetProperty(Name name, TVariant& value) override {
        TForm1* form = Form();
        if (Is(name, "Caption"))
            value = form->windowTitle();
        else if (Is(name, "ClientWidth"))
            value = form->width();
        else if (Is(name, "ClientHeight"))
            value = form->height();
        else if (Is(name, "ComponentCount"))
            value = static_cast<qint64>(form->Components().size());
        else
            return TControlObject::GetProperty(name, value);
        return true;
    }
    bool SetProperty(Name name, const TVariant& value) override {
        TForm1* form = Form();
        if (Is(name, "Caption"))
            form->setWindowTitle(value.ToText());
        else if (Is(name, "ClientWidth"))
            form->resize(std::max(0, IntArg(value)), form->height());
        else if (Is(name, "ClientHeight"))
            form->resize(form->width(), std::max(0, IntArg(value)));
        else
            return TControlObject::SetProperty(name, value);
        return true;
    }
    bool GetIndexed(Name name, TVariantSpan index, TVariant& value) override {
        if (!Is(name, "Components"))
            return false;
        CheckArgCount(index, 1, 1);
        TForm1* form = Form();
        const qint64 i = index[0].ToInteger();
        if (i < 0 || i >= form->Components().size())
            throw EScriptError(QStringLiteral("List index out of bounds (%1)").arg(i),
                               QStringLiteral("EListError"));
        value = form->ScriptObject(form->Components()[i]);
        return true;
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        TForm1* form = Form();
        if (Is(name, "FindComponent")) {
            CheckArgCount(args, 1, 1);
            QObject* component = form->FindComponent(args[0].ToText());
            result = component ? TVariant(form->ScriptObject(component)) : TVariant::Null();
            return true;
        }
        if (Is(name, "Close")) {
            CheckArgCount(args, 0, 0);
            form->close();
            return true;
        }
        return TControlObject::CallMethod(name, args, result);
    }

private:
    TForm1* Form() const {
        if (!FForm)
            throw EScriptError(QStringLiteral("The window no longer exists"));
        return FForm;
    }
    QPointer<TForm1> FForm;
};

// One of the four actions.
class TActionObject : public TComponentObject {
public:
    TActionObject(QAction* action, TForm1& form) : TComponentObject(action), FForm(&form) {}

    bool GetProperty(Name name, TVariant& value) override {
        QAction* a = Action();
        if (Is(name, "Caption"))
            value = a->text();
        else if (Is(name, "Enabled"))
            value = a->isEnabled();
        else if (Is(name, "Visible"))
            value = a->isVisible();
        else if (Is(name, "Hint"))
            value = a->toolTip();
        else if (Is(name, "ImageIndex"))
            value = a->property("imageIndex").toInt();
        else
            return TComponentObject::GetProperty(name, value);
        return true;
    }
    bool SetProperty(Name name, const TVariant& value) override {
        QAction* a = Action();
        if (Is(name, "Caption")) {
            a->setText(value.ToText());
            a->setIconText(value.ToText());
        } else if (Is(name, "Enabled"))
            a->setEnabled(value.ToBoolean());
        else if (Is(name, "Visible"))
            a->setVisible(value.ToBoolean());
        else if (Is(name, "Hint"))
            a->setToolTip(value.ToText());
        else
            return false;
        return true;
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        if (!Is(name, "Execute"))
            return TComponentObject::CallMethod(name, args, result);
        CheckArgCount(args, 0, 0);
        QAction* a = Action();
        if (!FForm)
            throw EScriptError(QStringLiteral("The window no longer exists"));
        FForm->ExecuteAction(a);
        result = true;
        return true;
    }

private:
    QAction* Action() const { return static_cast<QAction*>(Component()); }
    QPointer<TForm1> FForm;
};

// An open or save dialog.
class TDialogObject : public TComponentObject {
public:
    explicit TDialogObject(TFileDialogComponent* dialog) : TComponentObject(dialog) {}

    bool GetProperty(Name name, TVariant& value) override {
        TFileDialogComponent* d = Dialog();
        if (Is(name, "Filter"))
            value = d->Filter;
        else if (Is(name, "InitialDir"))
            value = d->InitialDir;
        else if (Is(name, "FileName"))
            value = d->FileName;
        else
            return TComponentObject::GetProperty(name, value);
        return true;
    }
    bool SetProperty(Name name, const TVariant& value) override {
        TFileDialogComponent* d = Dialog();
        if (Is(name, "Filter"))
            d->Filter = value.ToText();
        else if (Is(name, "InitialDir"))
            d->InitialDir = value.ToText();
        else if (Is(name, "FileName"))
            d->FileName = value.ToText();
        else
            return false;
        return true;
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        if (!Is(name, "Execute"))
            return TComponentObject::CallMethod(name, args, result);
        CheckArgCount(args, 0, 0);
        TFileDialogComponent* d = Dialog();
        result = d->Execute(qobject_cast<QWidget*>(d->parent()));
        return true;
    }

private:
    TFileDialogComponent* Dialog() const { return static_cast<TFileDialogComponent*>(Component()); }
};

class TImageListObject : public TComponentObject {
public:
    explicit TImageListObject(TImageListComponent* list) : TComponentObject(list) {}
    bool GetProperty(Name name, TVariant& value) override {
        auto* list = static_cast<TImageListComponent*>(Component());
        if (Is(name, "Count"))
            value = static_cast<qint64>(list->Icons.size());
        else if (Is(name, "Width"))
            value = list->Width;
        else if (Is(name, "Height"))
            value = list->Height;
        else
            return TComponentObject::GetProperty(name, value);
        return true;
    }
};

} // namespace

QStringList MemoLines(const QPlainTextEdit& memo) {
    const QString text = memo.toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void MemoAddLine(QPlainTextEdit& memo, const QString& line) {
    QTextCursor cursor(memo.document());
    cursor.movePosition(QTextCursor::End);
    const QString text = WithLf(line);
    // A memo that ends in a line break takes the line before it; one that does not gets a break first.
    if (memo.document()->lastBlock().text().isEmpty())
        cursor.insertText(text + QLatin1Char('\n'));
    else
        cursor.insertText(QLatin1Char('\n') + text);
}

TScriptObjectRef MakeScriptObject(QObject* component, TForm1& form) {
    if (component == &form)
        return std::make_shared<TFormObject>(form);
    if (auto* editor = dynamic_cast<TSourceEditor*>(component))
        return std::make_shared<TEditorObject>(editor);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(component))
        return std::make_shared<TMemoObject>(memo);
    if (auto* widget = qobject_cast<QWidget*>(component))
        return std::make_shared<TControlObject>(widget);
    if (auto* action = qobject_cast<QAction*>(component))
        return std::make_shared<TActionObject>(action, form);
    if (auto* dialog = dynamic_cast<TFileDialogComponent*>(component))
        return std::make_shared<TDialogObject>(dialog);
    if (auto* list = dynamic_cast<TImageListComponent*>(component))
        return std::make_shared<TImageListObject>(list);
    return std::make_shared<TComponentObject>(component);
}

} // namespace oseditor

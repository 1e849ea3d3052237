/*
 * Builds the script-side objects for the editor window and its components. MakeScriptObject picks
 * a class by the component's type. Each class answers property reads, writes, indexed access and
 * method calls by name, and returns false for names it does not know, after which its base class
 * is tried. Properties sit in constexpr tables of getter and setter pairs that are searched in
 * order. Every object holds its component through a weak pointer, so using it after the component
 * is destroyed throws an EScriptError. Lines of a memo or the editor are reached through a
 * TLinesHost, wrapped in a fresh TLinesObject on each access.
 */
#include "ScriptComponents.h"

#include "Components.h"
#include "EditorForm.h"
#include "FileDialog.h"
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
    // Script integers are 64-bit; a value outside int, such as 3000000000, raises ERangeError
    // instead of being cut down to int.
    const qint64 number = value.ToInteger();
    if (number < INT_MIN || number > INT_MAX)
        throw EScriptError(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
    return static_cast<int>(number);
}

// Text the way the class library hands it to scripts: lines separated by CR LF.
QString WithCrLf(const QString& text) {
    return NormalizeLineBreaks(text, LineBreak::CrLf);
}

// Text going into Qt controls uses LF line breaks.
QString WithLf(const QString& text) {
    return NormalizeLineBreaks(text, LineBreak::Lf);
}

// A weak reference to what a script object stands for: using it once it is gone is a script error.
template <class T> class TWeak {
public:
    // goneMessage is kept as a raw pointer, so it must outlive the object; every caller here
    // passes a string literal.
    TWeak(T* object, const char* goneMessage) : FObject(object), FGoneMessage(goneMessage) {}
    T& operator*() const {
        // QPointer becomes null when the QObject is destroyed, and that is what this check sees.
        if (!FObject)
            throw EScriptError(QString::fromLatin1(FGoneMessage));
        return *FObject;
    }
    // Goes through operator*, so -> throws as well once the object is gone.
    T* operator->() const { return &**this; }
    T* Get() const { return FObject; } // null once it is gone

private:
    QPointer<T> FObject;
    const char* FGoneMessage;
};

// A property scripts read and, unless Set is null, write.
template <class T> struct TProperty {
    using Getter = TVariant (*)(T&);
    using Setter = void (*)(T&, const TVariant&);
    // Set defaults to null, which makes a read-only property.
    constexpr TProperty(const char* name, Getter get, Setter set = nullptr)
        : Name(name), Get(get), Set(set) {}
    const char* Name;
    Getter Get;
    Setter Set;
};

template <class T, std::size_t N>
bool GetFrom(const TProperty<T> (&table)[N], T& object, Name name, TVariant& value) {
    // The first entry whose name matches wins; no table here repeats a name.
    for (const TProperty<T>& property : table)
        if (Is(name, property.Name)) {
            value = property.Get(object);
            return true;
        }
    return false;
}

template <class T, std::size_t N>
bool SetIn(const TProperty<T> (&table)[N], T& object, Name name, const TVariant& value) {
    // A read-only entry with a matching name is passed over, not refused, so the write goes to the
    // next handler: setting Focused on a control falls through to TComponentObject.
    for (const TProperty<T>& property : table)
        if (property.Set && Is(name, property.Name)) {
            property.Set(object, value);
            return true;
        }
    return false;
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
    explicit TMemoLinesHost(QPlainTextEdit* memo) : FMemo(memo, "The memo no longer exists") {}
    QStringList Lines() const override { return MemoLines(*FMemo); }
    void SetLines(const QStringList& lines) override {
        // Every line gets a trailing newline, the last one included, so ["a", "b"] becomes
        // "a\nb\n". MemoLines drops the empty piece after it and gives back ["a", "b"].
        QString text;
        for (const QString& line : lines)
            text += line + QLatin1Char('\n');
        FMemo->setPlainText(text);
    }
    void Add(const QString& line) override { MemoAddLine(*FMemo, line); }

private:
    TWeak<QPlainTextEdit> FMemo;
};

class TEditorLinesHost : public TLinesHost {
public:
    explicit TEditorLinesHost(TSourceEditor* editor) : FEditor(editor, "The editor no longer exists") {}
    QStringList Lines() const override {
        const QString text = FEditor->text();
        // The split keeps a trailing empty piece, so "a\nb\n" reads as three lines, the last
        // empty. SetLines joins with no trailing break, so the two directions round-trip.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    void SetLines(const QStringList& lines) override { FEditor->setText(lines.join(QLatin1Char('\n'))); }
    void Add(const QString& line) override {
        TSourceEditor& editor = *FEditor;
        // An empty editor takes the line as its whole text; otherwise the line follows a new LF,
        // so Add puts no break after the line itself.
        if (editor.text().isEmpty())
            editor.setText(WithLf(line));
        else
            editor.append(QLatin1Char('\n') + WithLf(line));
    }

private:
    TWeak<TSourceEditor> FEditor;
};

// Lines of a memo or the editor, as a string list: Add, Insert, Delete, Clear, IndexOf, Count, Text,
// Strings[i] and the default index.
class TLinesObject : public TScriptObject {
public:
    explicit TLinesObject(std::unique_ptr<TLinesHost> host) : FHost(std::move(host)) {}
    QString ClassName() const override { return QStringLiteral("TStrings"); }

    bool GetProperty(Name name, TVariant& value) override {
        // Count and Text read the host afresh on each call; nothing is cached between calls.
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
        // The text is split by SplitLines and replaces every line at once.
        FHost->SetLines(SplitLines(value.ToText()));
        return true;
    }
    bool GetIndexed(Name name, TVariantSpan index, TVariant& value) override {
        // An empty name is the default index, so Lines[i] and Lines.Strings[i] take the same path;
        // TTextBoxObject relies on this by passing an empty name.
        if (!name.isEmpty() && !Is(name, "Strings"))
            return false;
        CheckArgCount(index, 1, 1);
        const QStringList lines = FHost->Lines();
        // CheckIndex raises EStringListError for an index outside 0 to count-1, for example index
        // 3 of three lines.
        value = lines[CheckIndex(index[0], lines.size())];
        return true;
    }
    bool SetIndexed(Name name, TVariantSpan index, const TVariant& value) override {
        if (!name.isEmpty() && !Is(name, "Strings"))
            return false;
        CheckArgCount(index, 1, 1);
        // Writing a single line rewrites the whole host through SetLines.
        QStringList lines = FHost->Lines();
        lines[CheckIndex(index[0], lines.size())] = value.ToText();
        FHost->SetLines(lines);
        return true;
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        if (Is(name, "Add") || Is(name, "Append")) {
            CheckArgCount(args, 1, 1);
            const QString line = args[0].ToText();
            // The count before adding is the new line's index, so Add on two lines returns 2.
            // Append takes the same steps but leaves result unset.
            const qint64 index = FHost->Lines().size();
            FHost->Add(line);
            if (Is(name, "Add"))
                result = index;
        } else if (Is(name, "Insert")) {
            CheckArgCount(args, 2, 2);
            QStringList lines = FHost->Lines();
            // Inserting at the position equal to the count is allowed, so count+1 is passed as the
            // bound: inserting at 3 into three lines appends.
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
            // The first case-insensitive match gives its index; no match leaves -1.
            qint64 found = -1;
            for (qsizetype i = 0; i < lines.size() && found < 0; ++i)
                if (lines[i].compare(wanted, Qt::CaseInsensitive) == 0)
                    found = i;
            result = found;
        } else if (Is(name, "BeginUpdate") || Is(name, "EndUpdate")) {
            // Accepted and ignored: nothing is batched, and each change reaches the host at once.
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
    explicit TComponentObject(QObject* component) : FComponent(component, "The component no longer exists") {}
    QString ClassName() const override {
        // Reads the pointer without the weak check, so asking the class of a destroyed component
        // gives TComponent instead of an error.
        return FComponent.Get() ? ScriptClass(FComponent.Get()) : QStringLiteral("TComponent");
    }

    bool GetProperty(Name name, TVariant& value) override {
        // Name is read-only to scripts: this class has no SetProperty override.
        if (!Is(name, "Name"))
            return false;
        value = FComponent->objectName();
        return true;
    }

protected:
    // Dereferencing the weak pointer throws if the component is gone, so every accessor of the
    // subclasses built on this throws too.
    QObject* Component() const { return &*FComponent; }

private:
    TWeak<QObject> FComponent;
};

// A control of fixed size keeps it fixed; the layout places the others.
void SetWidth(QWidget& w, int width) {
    // An equal minimum and maximum mean the size is fixed, and resize is clamped to those limits,
    // so here the fixed value itself changes: Memo1 at 249 with Height set to 300 gets
    // setFixedHeight(300).
    if (w.minimumWidth() == w.maximumWidth())
        w.setFixedWidth(width);
    else
        w.resize(width, w.height());
}

void SetHeight(QWidget& w, int height) {
    if (w.minimumHeight() == w.maximumHeight())
        w.setFixedHeight(height);
    else
        w.resize(w.width(), height);
}

// A control: visibility, position, size, focus.
class TControlObject : public TComponentObject {
public:
    explicit TControlObject(QWidget* control) : TComponentObject(control) {}

    bool GetProperty(Name name, TVariant& value) override {
        // The control table is tried first, then Name from TComponentObject.
        return GetFrom(properties, Control(), name, value) || TComponentObject::GetProperty(name, value);
    }
    bool SetProperty(Name name, const TVariant& value) override {
        return SetIn(properties, Control(), name, value) || TComponentObject::SetProperty(name, value);
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        QWidget& w = Control();
        // Repaint, Refresh and Update all repaint at once.
        if (Is(name, "Show") || Is(name, "Hide") || Is(name, "SetFocus") || Is(name, "Repaint") ||
            Is(name, "Refresh") || Is(name, "Update") || Is(name, "BringToFront")) {
            CheckArgCount(args, 0, 0);
            if (Is(name, "Show"))
                w.show();
            else if (Is(name, "Hide"))
                w.hide();
            else if (Is(name, "SetFocus"))
                w.setFocus();
            else if (Is(name, "BringToFront"))
                w.raise();
            else
                w.repaint();
            return true;
        }
        return TComponentObject::CallMethod(name, args, result);
    }

protected:
    QWidget& Control() const { return *static_cast<QWidget*>(Component()); }

private:
    using Property = TProperty<QWidget>;
    // Visible on a window tells whether it is shown; on a child it is the child's own hidden flag,
    // so a child of a hidden parent still reads true. Width and Height clamp negative values to 0,
    // and Focused has no setter, so it is read-only.
    static constexpr Property properties[] = {
        Property(
            "Visible", [](QWidget& w) -> TVariant { return w.isWindow() ? w.isVisible() : !w.isHidden(); },
            [](QWidget& w, const TVariant& v) { w.setVisible(v.ToBoolean()); }),
        Property(
            "Enabled", [](QWidget& w) -> TVariant { return w.isEnabled(); },
            [](QWidget& w, const TVariant& v) { w.setEnabled(v.ToBoolean()); }),
        Property(
            "Left", [](QWidget& w) -> TVariant { return w.x(); },
            [](QWidget& w, const TVariant& v) { w.move(IntArg(v), w.y()); }),
        Property(
            "Top", [](QWidget& w) -> TVariant { return w.y(); },
            [](QWidget& w, const TVariant& v) { w.move(w.x(), IntArg(v)); }),
        Property(
            "Width", [](QWidget& w) -> TVariant { return w.width(); },
            [](QWidget& w, const TVariant& v) { SetWidth(w, std::max(0, IntArg(v))); }),
        Property(
            "Height", [](QWidget& w) -> TVariant { return w.height(); },
            [](QWidget& w, const TVariant& v) { SetHeight(w, std::max(0, IntArg(v))); }),
        Property(
            "Hint", [](QWidget& w) -> TVariant { return w.toolTip(); },
            [](QWidget& w, const TVariant& v) { w.setToolTip(v.ToText()); }),
        Property("Focused", [](QWidget& w) -> TVariant { return w.hasFocus(); }),
    };
};

// A button or check box: its caption, and the check state of one that can be checked.
class TButtonObject : public TControlObject {
public:
    explicit TButtonObject(QAbstractButton* button) : TControlObject(button) {}

    bool GetProperty(Name name, TVariant& value) override {
        QAbstractButton& b = Button();
        return GetFrom(buttonProperties, b, name, value) ||
               (b.isCheckable() && GetFrom(checkableProperties, b, name, value)) ||
               TControlObject::GetProperty(name, value);
    }
    bool SetProperty(Name name, const TVariant& value) override {
        QAbstractButton& b = Button();
        return SetIn(buttonProperties, b, name, value) ||
               (b.isCheckable() && SetIn(checkableProperties, b, name, value)) ||
               TControlObject::SetProperty(name, value);
    }

private:
    QAbstractButton& Button() const { return static_cast<QAbstractButton&>(Control()); }
    using Property = TProperty<QAbstractButton>;
    static constexpr Property buttonProperties[] = {
        Property(
            "Caption", [](QAbstractButton& b) -> TVariant { return b.text(); },
            [](QAbstractButton& b, const TVariant& v) { b.setText(v.ToText()); }),
    };
    static constexpr Property checkableProperties[] = {
        Property(
            "Checked", [](QAbstractButton& b) -> TVariant { return b.isChecked(); },
            [](QAbstractButton& b, const TVariant& v) { b.setChecked(v.ToBoolean()); }),
    };
};

// A control that holds lines of text (a memo, the source editor): Lines and Lines[i] as a string
// list, Clear and SelectAll, and the properties of its own table.
template <class Box, class LinesHost, auto& OwnProperties> class TTextBoxObject : public TControlObject {
public:
    // OwnProperties refers to a constexpr table, which lets the memo and the editor share this
    // class with different properties of their own.
    explicit TTextBoxObject(Box* box) : TControlObject(box) {}

    bool GetProperty(Name name, TVariant& value) override {
        if (GetFrom(OwnProperties, TextBox(), name, value))
            return true;
        if (!Is(name, "Lines"))
            return TControlObject::GetProperty(name, value);
        // Each read makes a new TLinesObject over a new host. It holds the box weakly, so a script
        // that keeps it gets a script error once the box is gone.
        value = TScriptObjectRef(std::make_shared<TLinesObject>(Lines()));
        return true;
    }
    bool SetProperty(Name name, const TVariant& value) override {
        return SetIn(OwnProperties, TextBox(), name, value) || TControlObject::SetProperty(name, value);
    }
    // Memo1.Lines[i], as the engine reads and writes an indexed member.
    bool GetIndexed(Name name, TVariantSpan index, TVariant& value) override {
        // Only Lines is indexable here; the temporary lines object is called with an empty name,
        // its default index.
        return Is(name, "Lines") && Lines().GetIndexed(QString(), index, value);
    }
    bool SetIndexed(Name name, TVariantSpan index, const TVariant& value) override {
        return Is(name, "Lines") && Lines().SetIndexed(QString(), index, value);
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        if (Is(name, "Clear") || Is(name, "SelectAll")) {
            CheckArgCount(args, 0, 0);
            if (Is(name, "Clear"))
                TextBox().clear();
            else
                TextBox().selectAll();
            return true;
        }
        return TControlObject::CallMethod(name, args, result);
    }

protected:
    Box& TextBox() const { return static_cast<Box&>(Control()); }

private:
    // Built by value on each call; TextBox() throws here if the box is gone, before any host is
    // made.
    TLinesObject Lines() const { return TLinesObject(std::make_unique<LinesHost>(&TextBox())); }
};

// A multi-line text box.
constexpr TProperty<QPlainTextEdit> memoProperties[] = {
    TProperty<QPlainTextEdit>(
        "Text", [](QPlainTextEdit& m) -> TVariant { return WithCrLf(m.toPlainText()); },
        [](QPlainTextEdit& m, const TVariant& v) { m.setPlainText(WithLf(v.ToText())); }),
    TProperty<QPlainTextEdit>(
        "ReadOnly", [](QPlainTextEdit& m) -> TVariant { return m.isReadOnly(); },
        [](QPlainTextEdit& m, const TVariant& v) { m.setReadOnly(v.ToBoolean()); }),
};

using TMemoObject = TTextBoxObject<QPlainTextEdit, TMemoLinesHost, memoProperties>;

// The source editor's font; only its colour can be changed.
class TFontObject : public TScriptObject {
public:
    explicit TFontObject(TSourceEditor* editor) : FEditor(editor, "The editor no longer exists") {}
    QString ClassName() const override { return QStringLiteral("TFont"); }
    bool GetProperty(Name name, TVariant& value) override {
        // Color is read from the editor each time, while Name and Size are fixed answers.
        if (Is(name, "Color"))
            value = static_cast<qint64>(FEditor->FontColor());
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
        FEditor->SetFontColor(static_cast<TColor>(value.ToInteger()));
        return true;
    }

private:
    TWeak<TSourceEditor> FEditor;
};

// The source editor.
constexpr TProperty<TSourceEditor> editorProperties[] = {
    TProperty<TSourceEditor>(
        "Text", [](TSourceEditor& e) -> TVariant { return WithCrLf(e.text()); },
        [](TSourceEditor& e, const TVariant& v) { e.setText(WithLf(v.ToText())); }),
    TProperty<TSourceEditor>(
        "SelStart", [](TSourceEditor& e) -> TVariant { return e.SelStart(); },
        [](TSourceEditor& e, const TVariant& v) { e.SetSel(IntArg(v), IntArg(v)); }),
    TProperty<TSourceEditor>(
        "SelEnd", [](TSourceEditor& e) -> TVariant { return e.SelEnd(); },
        [](TSourceEditor& e, const TVariant& v) { e.SetSel(e.SelStart(), IntArg(v)); }),
    TProperty<TSourceEditor>("SelText",
                             [](TSourceEditor& e) -> TVariant { return WithCrLf(e.selectedText()); }),
    TProperty<TSourceEditor>(
        "ReadOnly", [](TSourceEditor& e) -> TVariant { return e.isReadOnly(); },
        [](TSourceEditor& e, const TVariant& v) { e.setReadOnly(v.ToBoolean()); }),
    TProperty<TSourceEditor>(
        "ActiveLineColor",
        [](TSourceEditor& e) -> TVariant { return static_cast<qint64>(e.ActiveLineColor()); },
        [](TSourceEditor& e, const TVariant& v) {
            // A colour set by a script lasts until the next key press in the editor, when
            // Editor1KeyDown resets it.
            e.SetActiveLineColor(static_cast<TColor>(v.ToInteger()));
        }),
    TProperty<TSourceEditor>(
        "Font",
        [](TSourceEditor& e) -> TVariant { return TScriptObjectRef(std::make_shared<TFontObject>(&e)); }),
};

using TEditorObject = TTextBoxObject<TSourceEditor, TEditorLinesHost, editorProperties>;

// The window: its caption and size, closing, and its components.
class TFormObject : public TControlObject {
public:
    // The window is held twice, as a QWidget by the control base and as TForm1 here, and both
    // references are weak.
    explicit TFormObject(TForm1& form) : TControlObject(&form), FForm(&form, "The window no longer exists") {}

    bool GetProperty(Name name, TVariant& value) override {
        return GetFrom(properties, *FForm, name, value) || TControlObject::GetProperty(name, value);
    }
    bool SetProperty(Name name, const TVariant& value) override {
        return SetIn(properties, *FForm, name, value) || TControlObject::SetProperty(name, value);
    }
    bool GetIndexed(Name name, TVariantSpan index, TVariant& value) override {
        if (!Is(name, "Components"))
            return false;
        CheckArgCount(index, 1, 1);
        TForm1& form = *FForm;
        // Goes through ScriptObject, so Components[i] yields the same object that FindComponent
        // does. An index out of range raises EListError.
        const qint64 i = index[0].ToInteger();
        if (i < 0 || i >= form.Components().size())
            throw EScriptError(QStringLiteral("List index out of bounds (%1)").arg(i),
                               QStringLiteral("EListError"));
        value = form.ScriptObject(form.Components()[i]);
        return true;
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        TForm1& form = *FForm;
        if (Is(name, "FindComponent")) {
            CheckArgCount(args, 1, 1);
            QObject* component = form.FindComponent(args[0].ToText());
            // An unknown name gives Null rather than an error.
            result = component ? TVariant(form.ScriptObject(component)) : TVariant::Null();
            return true;
        }
        if (Is(name, "Close")) {
            CheckArgCount(args, 0, 0);
            form.close();
            return true;
        }
        return TControlObject::CallMethod(name, args, result);
    }

private:
    TWeak<TForm1> FForm;
    using Property = TProperty<TForm1>;
    // ClientWidth and ClientHeight read and set the whole widget size, with negative values
    // clamped to 0.
    static constexpr Property properties[] = {
        Property(
            "Caption", [](TForm1& f) -> TVariant { return f.windowTitle(); },
            [](TForm1& f, const TVariant& v) { f.setWindowTitle(v.ToText()); }),
        Property(
            "ClientWidth", [](TForm1& f) -> TVariant { return f.width(); },
            [](TForm1& f, const TVariant& v) { f.resize(std::max(0, IntArg(v)), f.height()); }),
        Property(
            "ClientHeight", [](TForm1& f) -> TVariant { return f.height(); },
            [](TForm1& f, const TVariant& v) { f.resize(f.width(), std::max(0, IntArg(v))); }),
        Property("ComponentCount",
                 [](TForm1& f) -> TVariant { return static_cast<qint64>(f.Components().size()); }),
    };
};

// One of the four actions.
class TActionObject : public TComponentObject {
public:
    TActionObject(QAction* action, TForm1& form)
        : TComponentObject(action), FForm(&form, "The window no longer exists") {}

    bool GetProperty(Name name, TVariant& value) override {
        return GetFrom(properties, Action(), name, value) || TComponentObject::GetProperty(name, value);
    }
    bool SetProperty(Name name, const TVariant& value) override {
        return SetIn(properties, Action(), name, value) || TComponentObject::SetProperty(name, value);
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        if (!Is(name, "Execute"))
            return TComponentObject::CallMethod(name, args, result);
        CheckArgCount(args, 0, 0);
        QAction& a = Action();
        // The handler's exception is not caught here, so result is set to true only when the
        // handler returns normally.
        FForm->ExecuteAction(&a);
        result = true;
        return true;
    }

private:
    QAction& Action() const { return *static_cast<QAction*>(Component()); }
    TWeak<TForm1> FForm;
    using Property = TProperty<QAction>;
    // ImageIndex reads the value CreateAction stored; an action without one reads 0.
    static constexpr Property properties[] = {
        Property(
            "Caption", [](QAction& a) -> TVariant { return a.text(); },
            [](QAction& a, const TVariant& v) {
                a.setText(v.ToText());
                // The icon text is set as well, because the tool bar shows the icon text beside
                // the icon.
                a.setIconText(v.ToText());
            }),
        Property(
            "Enabled", [](QAction& a) -> TVariant { return a.isEnabled(); },
            [](QAction& a, const TVariant& v) { a.setEnabled(v.ToBoolean()); }),
        Property(
            "Visible", [](QAction& a) -> TVariant { return a.isVisible(); },
            [](QAction& a, const TVariant& v) { a.setVisible(v.ToBoolean()); }),
        Property(
            "Hint", [](QAction& a) -> TVariant { return a.toolTip(); },
            [](QAction& a, const TVariant& v) { a.setToolTip(v.ToText()); }),
        Property("ImageIndex", [](QAction& a) -> TVariant { return a.property("imageIndex").toInt(); }),
    };
};

// An open or save dialog.
class TDialogObject : public TComponentObject {
public:
    explicit TDialogObject(TFileDialog* dialog) : TComponentObject(dialog) {}

    bool GetProperty(Name name, TVariant& value) override {
        return GetFrom(properties, Dialog(), name, value) || TComponentObject::GetProperty(name, value);
    }
    bool SetProperty(Name name, const TVariant& value) override {
        return SetIn(properties, Dialog(), name, value) || TComponentObject::SetProperty(name, value);
    }
    bool CallMethod(Name name, TVariantSpan args, TVariant& result) override {
        if (!Is(name, "Execute"))
            return TComponentObject::CallMethod(name, args, result);
        CheckArgCount(args, 0, 0);
        TFileDialog& d = Dialog();
        // The dialog opens over its QObject parent when that parent is a widget; otherwise
        // qobject_cast gives null.
        result = d.Execute(qobject_cast<QWidget*>(d.parent()));
        return true;
    }

private:
    TFileDialog& Dialog() const { return *static_cast<TFileDialog*>(Component()); }
    using Property = TProperty<TFileDialog>;
    static constexpr Property properties[] = {
        Property(
            "Filter", [](TFileDialog& d) -> TVariant { return d.Filter; },
            [](TFileDialog& d, const TVariant& v) { d.Filter = v.ToText(); }),
        Property(
            "InitialDir", [](TFileDialog& d) -> TVariant { return d.InitialDir; },
            [](TFileDialog& d, const TVariant& v) { d.InitialDir = v.ToText(); }),
        Property(
            "FileName", [](TFileDialog& d) -> TVariant { return d.FileName; },
            [](TFileDialog& d, const TVariant& v) { d.FileName = v.ToText(); }),
    };
};

class TImageListObject : public TComponentObject {
public:
    // Scripts can only read the image list: there is no SetProperty override.
    explicit TImageListObject(TImageListComponent* list) : TComponentObject(list) {}
    bool GetProperty(Name name, TVariant& value) override {
        auto& list = *static_cast<TImageListComponent*>(Component());
        return GetFrom(properties, list, name, value) || TComponentObject::GetProperty(name, value);
    }

private:
    using Property = TProperty<TImageListComponent>;
    static constexpr Property properties[] = {
        Property("Count",
                 [](TImageListComponent& l) -> TVariant { return static_cast<qint64>(l.Icons.size()); }),
        Property("Width", [](TImageListComponent& l) -> TVariant { return l.Width; }),
        Property("Height", [](TImageListComponent& l) -> TVariant { return l.Height; }),
    };
};

} // namespace

// A trailing newline leaves an empty piece after the split, and that piece is dropped: "a\nb\n"
// gives [a, b], and "a\n\n" gives [a, ""].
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
    // The checks run in order and the first match decides, so a widget that is also a button
    // becomes a TButtonObject. TImageListComponent declares no Q_OBJECT, so it is found with
    // dynamic_cast rather than qobject_cast.
    if (component == &form)
        return std::make_shared<TFormObject>(form);
    if (auto* editor = dynamic_cast<TSourceEditor*>(component))
        return std::make_shared<TEditorObject>(editor);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(component))
        return std::make_shared<TMemoObject>(memo);
    if (auto* button = qobject_cast<QAbstractButton*>(component))
        return std::make_shared<TButtonObject>(button);
    if (auto* widget = qobject_cast<QWidget*>(component))
        return std::make_shared<TControlObject>(widget);
    if (auto* action = qobject_cast<QAction*>(component))
        return std::make_shared<TActionObject>(action, form);
    if (auto* dialog = dynamic_cast<TFileDialog*>(component))
        return std::make_shared<TDialogObject>(dialog);
    if (auto* list = dynamic_cast<TImageListComponent*>(component))
        return std::make_shared<TImageListObject>(list);
    // Anything else, such as the placeholder QObjects, offers only Name.
    return std::make_shared<TComponentObject>(component);
}

} // namespace oseditor

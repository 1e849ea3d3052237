#pragma once

#include "ScriptLimits.h"

#include <QByteArray>
#include <QSize>
#include <QString>

class TImageCache;
class TVariant;
class TJvInterpreterArgs;

// What the picture program and the script editor share for running scripts: the answers to the
// script functions and the downloads behind them. No state; safe on any thread.

// Time-outs of one request, in milliseconds.
struct TDownloadTimeouts {
    int ConnectTimeout = 30000;
    int ReadTimeout = 30000;
};

// Answers the script functions DownloadHTML, ParseBetween, ReplaceSubString, ReplaceHTMLTags and
// Utf8ToAnsi (names compared without regard to case): runs the function on the arguments taken as
// text, sets value to its text result and returns true. Any other identifier returns false and
// leaves value alone. Failures (a download's EHTTPError, a null argument's EVariantTypeCastError)
// pass through to the engine unchanged.
// Plug it into the engine's get-value event before the program's own names:
//     if (ScriptGetValue(identifier, value, args)) done = true; else if (...SetImageURL...) ...
bool ScriptGetValue(const QString& Identifier, TVariant& Value, const TJvInterpreterArgs& Args);

// The page at the address as text: decoded by its byte-order mark, else in the code page (empty: the
// system's), every line followed by CR LF. Raises EHTTPError (EIdHTTPProtocolException for an error
// status) when the request fails; a body over 64 MiB fails too.
QString DownloadHTML(const QString& URL, const TDownloadTimeouts& timeouts = {},
                     const QByteArray& codePage = {});

// Page bytes as DownloadHTML turns them into text.
QString DecodePage(const QByteArray& body, const QByteArray& codePage = {});

// A picture fetched from the web or the download cache, left for the loader to decode.
struct TDownloadedImage {
    // The file's bytes as the server sent them or the cache holds them; empty when the request failed.
    QByteArray Bytes;
    // The size from the JPEG header; empty when the bytes are no JPEG picture.
    QSize Size;
    bool FromCache = false;
    // Why the request failed (the client's error text); empty when it did not.
    QString Failure;

    // A picture without a size: the load failed.
    bool Empty() const { return Size.isEmpty(); }
};

// The picture at the address: from the cache when it holds a JPEG file for it (no request then),
// else fetched and handed to the cache before it is looked at, so a non-JPEG answer is stored too.
// Never raises: a failed request (or a body over 100 MiB) gives no bytes, its Failure, and stores nothing.
// The cache may be null.
TDownloadedImage DownloadImage(const QString& URL, TImageCache* cache,
                               const TDownloadTimeouts& timeouts = {});

// Every occurrence of OldText replaced by NewText, case regarded. After each replacement the search
// starts again from the beginning, so a replacement that forms a new occurrence with the text around
// it is replaced too ("ab" by "b" in "aab" gives "b"); every pair whose replacements come to an end
// gives that end's text. An empty OldText leaves the source unchanged. Only what never ends is
// bounded: a NewText that holds OldText is replaced forward instead, each search starting just after
// the last replacement; a text that grows past the script length bound (a result that long, or a
// pair such as "ab" by "bbaa" that grows for ever) raises EScriptError ("Out of memory: string too
// long"). Work is the length of the text plus that of the old and new text for each replacement;
// inside a script run it looks at the run's time budget and ends the run when it has run out.
// MaxLength stands in for the script length bound where a test needs a smaller one.
QString ReplaceSubString(const QString& Source, const QString& OldText, const QString& NewText,
                         qint64 MaxLength = script::MaxStringLength);

// Removes every "<...>" from the front while the first "<" comes before the first ">".
QString RemoveTags(const QString& Text);

// Six entity replacements (&quot; quote; &amp; amp; &#39; &#34;), then RemoveTags.
QString ReplaceHTMLTags(const QString& Text);

// Repairs UTF-8 text that was read one byte per character: the text is converted to the code page
// (empty: the system's) and the bytes decoded as UTF-8. Never fails; with a UTF-8 code page the text
// comes back unchanged.
QString Utf8ToAnsi(const QString& Text, const QByteArray& codePage = {});

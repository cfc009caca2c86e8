/*
 * Tidies a name or tag text with functions that share no state: each takes a string and returns a
 * new one. CleanUpText chains them by its switches, feeding each result to the next, while
 * capitals are a separate call. Where underscoreIsBlank is passed to the dash, space and bracket
 * steps, it decides whether "_" is handled like a space.
 */
#include "cleanups.h"

#include "settings/casemode.h"

namespace quillset {
namespace {

inline bool isBlank(QChar c, bool underscoreIsBlank) {
  return c == u' ' || (underscoreIsBlank && c == u'_');
}

// Every run of c shortened to one c.
QString collapseRuns(const QString& text, QChar c) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == c && i > 0 && text[i - 1] == c) continue;
    out += text[i];
  }
  return out;
}

QString trimSpaces(const QString& text) { return zuv::TrimAll(text); }

}  // namespace

QString ApplyCapitals(const QString& text, int mode, bool underscoreIsBlank) {
  return zuv::ApplyCaseMode(text, mode, underscoreIsBlank);
}

QString RemoveUselessSpaces(const QString& text, bool underscoreIsBlank) {
  // Replacing pairs until none is left is the same as shortening every run.
  QString out = collapseRuns(text, u' ');
  // The two kinds of blank shrink separately, so a mixed run such as "a _ b" stays as it is.
  if (underscoreIsBlank) out = collapseRuns(out, u'_');
  return trimSpaces(out);
}

QString RemoveUselessDashes(const QString& text, bool underscoreIsBlank) {
  // From the first dash on, text waits in pending until an ordinary character proves that the dash
  // separates something. In "a - - b" the second dash resets pending to "-", the next blank makes
  // it "- ", and "b" releases it, giving "a - b".
  QString out, pending;
  out.reserve(text.size());
  bool open = false;  // a dash is waiting for an ordinary character
  for (QChar c : text) {
    if (c == u'-') {
      if (open) {
        pending = QStringLiteral("-");  // an earlier dash and its blanks go
      } else {
        pending += c;
        open = true;
      }
    } else if (isBlank(c, underscoreIsBlank)) {
      (open ? pending : out) += c;
    } else {
      if (open) {
        out += pending;
        pending.clear();
        open = false;
      }
      out += c;
    }
  }
  // A dash left open at the end separates nothing.
  for (;;) {
    out = trimSpaces(out);
    if (underscoreIsBlank) out = TrimUnderscores(out);
    // Trimming one kind of blank can expose the other: "_ _a" becomes " _a" and needs another
    // round before its ends can be tested for dashes.
    if (!out.isEmpty() && (isBlank(out.front(), underscoreIsBlank) || isBlank(out.back(), underscoreIsBlank)))
      continue;
    if (out.startsWith(u'-')) {
      out.remove(0, 1);
    } else if (out.endsWith(u'-')) {
      out.chop(1);
    } else {
      return out;
    }
  }
}

QString TrimUnderscores(const QString& text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text[b] == u'_') ++b;
  while (e > b && text[e - 1] == u'_') --e;
  return text.mid(b, e - b);
}

QString RemoveEmptyBrackets(const QString& text, QChar open, QChar close, bool underscoreIsBlank) {
  QString in = text;
  for (;;) {
    QString out, held;
    out.reserve(in.size());
    bool inside = false, removed = false;
    for (QChar c : in) {
      if (c == open) {
        held += c;
        inside = true;
      } else if (c == close && inside) {
        held.clear();
        inside = false;
        removed = true;
      } else if (isBlank(c, underscoreIsBlank)) {
        (inside ? held : out) += c;
      } else {
        // An ordinary character shows that the bracket is not empty, so the held text goes back in
        // front of it: "(live)" comes through whole.
        if (inside) {
          out += held;
          held.clear();
          inside = false;
        }
        out += c;
      }
    }
    if (!removed) return out;  // a held text at the end is dropped
    in = out;
  }
}

QString CleanUpText(const QString& text, const CleanUpSwitches& s) {
  const bool u = s.underscoreIsBlank;
  QString t = text;
  if (s.dashes) t = RemoveUselessDashes(t, u);
  if (s.spaces) t = RemoveUselessSpaces(t, u);
  if (s.brackets) {
    t = RemoveEmptyBrackets(t, u'(', u')', u);
    t = RemoveEmptyBrackets(t, u'[', u']', u);
    // Taking "( )" out of "a ( ) b" leaves two blanks side by side.
    if (s.spaces) t = RemoveUselessSpaces(t, u);
  }
  if (s.noUnderscores) {
    t.replace(u'_', u' ');
    if (s.spaces) t = RemoveUselessSpaces(t, u);
  }
  // Earlier steps can strand a dash: "Song - ()" passes the first dash step because "(" follows
  // the dash, and only loses it here, once the brackets are gone.
  if (s.dashes) t = RemoveUselessDashes(t, u);
  if (s.spaces) t = RemoveUselessSpaces(t, u);
  return t;
}

}  // namespace quillset

#pragma once
#include "settings/settings.h"

#include <QString>

namespace zuv {

// Every key of zuv.ini with its default. Keys are matched upper-cased.
namespace keys {
// Start-up and first start
inline constexpr const char* Firststart = "Firststart";            // "yes"
inline constexpr const char* firststart2 = "firststart2";          // "yes"
inline constexpr const char* NEWSCLIENTMINIMIZED = "NEWSCLIENTMINIMIZED";  // "NO"
inline constexpr const char* lastsavepath = "lastsavepath";        // program folder
inline constexpr const char* lastloadpath = "lastloadpath";        // program folder
inline constexpr const char* lastaddpath = "lastaddpath";          // program folder
// Main window
inline constexpr const char* MainLeft = "MainLeft";                // 1000
inline constexpr const char* MainTop = "MainTop";                  // 1000
inline constexpr const char* MainWidth = "MainWidth";              // 6500
inline constexpr const char* MainHeight = "MainHeight";            // 6500
inline constexpr const char* winState = "winState";                // 2
inline constexpr const char* StatusBar = "StatusBar";              // "YES"
inline constexpr const char* SHOWNEWSCLIENT = "SHOWNEWSCLIENT";    // "YES"
inline constexpr const char* SHOWBAR1 = "SHOWBAR1";                // "YES"
inline constexpr const char* SHOWBAR2 = "SHOWBAR2";                // never read
inline constexpr const char* SHOWBAR3 = "SHOWBAR3";                // never read
inline constexpr const char* SHOWBAR4 = "SHOWBAR4";                // "YES"
inline constexpr const char* RECENTFILE = "RECENTFILE";            // + 1..10, empty
// Options
inline constexpr const char* PUBCASEMODE = "PUBCASEMODE";
inline constexpr const char* FLATTENCONTROLS = "FLATTENCONTROLS";
inline constexpr const char* ALLOWVIEWBUFFERING = "ALLOWVIEWBUFFERING";
inline constexpr const char* DEFAULTSUBVIEWING = "DEFAULTSUBVIEWING";
inline constexpr const char* DEFAULTLISTSTYLE = "DEFAULTLISTSTYLE";
inline constexpr const char* DEFAULTAUDIOTYPE = "DEFAULTAUDIOTYPE";
inline constexpr const char* DEFAULTCOMMENT = "DEFAULTCOMMENT";
inline constexpr const char* USEENHANCEDVIEW = "USEENHANCEDVIEW";
inline constexpr const char* ENHANCENORMALVIEW = "ENHANCENORMALVIEW";
inline constexpr const char* ALLOWFOLDERSCAN = "ALLOWFOLDERSCAN";
inline constexpr const char* ALLOWFILESCAN = "ALLOWFILESCAN";
inline constexpr const char* ALLOWDETAGGING = "ALLOWDETAGGING";
inline constexpr const char* ALLOWNONMP3DETAGGING = "ALLOWNONMP3DETAGGING";
inline constexpr const char* SONGGOTPRIORITY = "SONGGOTPRIORITY";
inline constexpr const char* SCANSCHEME = "SCANSCHEME";
inline constexpr const char* IGNORENULLSIZEDFILES = "IGNORENULLSIZEDFILES";
inline constexpr const char* RENUMBERINGLEVEL = "RENUMBERINGLEVEL";
inline constexpr const char* VIEWRENUMBERING = "VIEWRENUMBERING";
// List looks and layouts
inline constexpr const char* LISTVIEWSHOWBACK = "LISTVIEWSHOWBACK";      // "NO"
inline constexpr const char* LISTVIEWSELROW = "LISTVIEWSELROW";          // "YES"
inline constexpr const char* LISTVIEWSHOWGRID = "LISTVIEWSHOWGRID";      // "NO"
inline constexpr const char* LISTVIEWHOT = "LISTVIEWHOT";                // "NO"
inline constexpr const char* LISTVIEWHOVER = "LISTVIEWHOVER";            // "NO"
inline constexpr const char* DEFAULTREPORTCOLUMNS = "DEFAULTREPORTCOLUMNS";  // "Default"
// Extensions: followed by the declaration's file name in upper case
inline constexpr const char* PLUGINDISABLE = "PLUGINDISABLE";            // "NO"
inline constexpr const char* ADDONDISABLE = "ADDONDISABLE";              // "NO"
inline constexpr const char* ADDONSHORTCUT = "ADDONSHORTCUT";            // "NO"
// Dialogs
inline constexpr const char* LASTFOLDERPROPMODE = "LASTFOLDERPROPMODE";  // 1
inline constexpr const char* LASTCMTARGET = "LASTCMTARGET";              // 1
inline constexpr const char* DEFCDDBDRIVE = "DEFCDDBDRIVE";              // "/dev/sr0"
// The CDDB servers of the audio-CD wizard (server 1 is the one asked) and their port
inline constexpr const char* CDDBSERVER1 = "CDDBSERVER1";                // "gnudb.gnudb.org"
inline constexpr const char* CDDBSERVER2 = "CDDBSERVER2";                // ""
inline constexpr const char* CDDBSERVER3 = "CDDBSERVER3";                // ""
inline constexpr const char* CDDBPORT = "CDDBPORT";                      // 8880
inline constexpr const char* DEFAULTTOPLEVELFOLDER = "DEFAULTTOPLEVELFOLDER";  // "5"
inline constexpr const char* DEFAULTLOWLEVELFOLDER = "DEFAULTLOWLEVELFOLDER";  // "1"
inline constexpr const char* ADDWIZTHEADDPATTERN = "ADDWIZTHEADDPATTERN";      // "*.*"
inline constexpr const char* ADDWIZONLYADDPATTERN = "ADDWIZONLYADDPATTERN";    // "NO"
inline constexpr const char* ADDWIZTHEOWNDESCRIPTION = "ADDWIZTHEOWNDESCRIPTION";  // ""
inline constexpr const char* ADDWIZUSEOWNDESCRIPTION = "ADDWIZUSEOWNDESCRIPTION";  // "YES"
inline constexpr const char* ADDWIZLASTDRIVEADDED = "ADDWIZLASTDRIVEADDED";    // current drive
inline constexpr const char* ADDWIZLASTSUBDIR = "ADDWIZLASTSUBDIR";            // current folder
inline constexpr const char* ADDWIZSUBDIRS = "ADDWIZSUBDIRS";                  // "NO"
inline constexpr const char* ADDWIZADDASSUBDATA = "ADDWIZADDASSUBDATA";        // "YES"
inline constexpr const char* ADDWIZLASTPARENTAL = "ADDWIZLASTPARENTAL";        // "New Folder"
inline constexpr const char* ADDWIZAUTOGETNAME = "ADDWIZAUTOGETNAME";          // "YES"
inline constexpr const char* ADDWIZMAKEPARENTAL = "ADDWIZMAKEPARENTAL";        // "YES"
inline constexpr const char* ADDWIZMAKEREALFOLDERS = "ADDWIZMAKEREALFOLDERS";  // "YES"
inline constexpr const char* ADDWIZAUTODETAG = "ADDWIZAUTODETAG";              // "YES"
inline constexpr const char* ADDWIZSAVEMYSETTINGS = "ADDWIZSAVEMYSETTINGS";    // "YES"
}  // namespace keys

// Defaults of the keys above that have a fixed default.
namespace defaults {
inline const IniValue Firststart{"yes"};
inline const IniValue firststart2{"yes"};
inline const IniValue NEWSCLIENTMINIMIZED{"NO"};
inline const IniValue MainLeft{1000};
inline const IniValue MainTop{1000};
inline const IniValue MainWidth{6500};
inline const IniValue MainHeight{6500};
inline const IniValue winState{2};
inline const IniValue StatusBar{"YES"};
inline const IniValue SHOWNEWSCLIENT{"YES"};
inline const IniValue SHOWBAR1{"YES"};
inline const IniValue SHOWBAR4{"YES"};
inline const IniValue RECENTFILE{""};
inline const IniValue PUBCASEMODE{2};
inline const IniValue FLATTENCONTROLS{"YES"};
inline const IniValue ALLOWVIEWBUFFERING{"NO"};
inline const IniValue DEFAULTSUBVIEWING{"NO"};
inline const IniValue DEFAULTLISTSTYLE{"Report"};
inline const IniValue DEFAULTAUDIOTYPE{"Audio: Album"};
inline const IniValue DEFAULTCOMMENT{""};
inline const IniValue USEENHANCEDVIEW{"YES"};
inline const IniValue ENHANCENORMALVIEW{"YES"};
inline const IniValue ALLOWFOLDERSCAN{"YES"};
inline const IniValue ALLOWFILESCAN{"YES"};
inline const IniValue ALLOWDETAGGING{"YES"};
inline const IniValue ALLOWNONMP3DETAGGING{"YES"};
inline const IniValue SONGGOTPRIORITY{"YES"};
inline const IniValue SCANSCHEME{"$A - $S"};
inline const IniValue IGNORENULLSIZEDFILES{"YES"};
inline const IniValue RENUMBERINGLEVEL{"1"};
inline const IniValue VIEWRENUMBERING{"YES"};
inline const IniValue LISTVIEWSHOWBACK{"NO"};
inline const IniValue LISTVIEWSELROW{"YES"};
inline const IniValue LISTVIEWSHOWGRID{"NO"};
inline const IniValue LISTVIEWHOT{"NO"};
inline const IniValue LISTVIEWHOVER{"NO"};
inline const IniValue DEFAULTREPORTCOLUMNS{"Default"};
inline const IniValue PLUGINDISABLE{"NO"};
inline const IniValue ADDONDISABLE{"NO"};
inline const IniValue ADDONSHORTCUT{"NO"};
inline const IniValue LASTFOLDERPROPMODE{1};
inline const IniValue LASTCMTARGET{1};
// The audio-CD drive is a device node on this system.
inline const IniValue DEFCDDBDRIVE{"/dev/sr0"};
inline const IniValue CDDBSERVER1{"gnudb.gnudb.org"};
inline const IniValue CDDBSERVER2{""};
inline const IniValue CDDBSERVER3{""};
inline const IniValue CDDBPORT{8880};
inline const IniValue DEFAULTTOPLEVELFOLDER{"5"};
inline const IniValue DEFAULTLOWLEVELFOLDER{"1"};
inline const IniValue ADDWIZTHEADDPATTERN{"*.*"};
inline const IniValue ADDWIZONLYADDPATTERN{"NO"};
inline const IniValue ADDWIZTHEOWNDESCRIPTION{""};
inline const IniValue ADDWIZUSEOWNDESCRIPTION{"YES"};
inline const IniValue ADDWIZSUBDIRS{"NO"};
inline const IniValue ADDWIZADDASSUBDATA{"YES"};
inline const IniValue ADDWIZLASTPARENTAL{"New Folder"};
inline const IniValue ADDWIZAUTOGETNAME{"YES"};
inline const IniValue ADDWIZMAKEPARENTAL{"YES"};
inline const IniValue ADDWIZMAKEREALFOLDERS{"YES"};
inline const IniValue ADDWIZAUTODETAG{"YES"};
inline const IniValue ADDWIZSAVEMYSETTINGS{"YES"};
}  // namespace defaults

// The program-wide option values, filled by LoadOptions.
struct Options {
  int PUBCASEMODE = 2;
  bool FLATTENCONTROLS = true;
  bool ALLOWVIEWBUFFERING = false;
  QString DEFAULTSUBVIEWING = QStringLiteral("NO");
  QString DEFAULTLISTSTYLE = QStringLiteral("Report");
  QString DEFAULTAUDIOTYPE = QStringLiteral("Audio: Album");
  QString DEFAULTCOMMENT;
  bool USEENHANCEDVIEW = true;
  bool ENHANCENORMALVIEW = true;
  bool ALLOWFOLDERSCAN = true;
  bool ALLOWFILESCAN = true;
  bool ALLOWDETAGGING = true;
  bool ALLOWNONMP3DETAGGING = true;
  bool SONGGOTPRIORITY = true;
  QString SCANSCHEME = QStringLiteral("$A - $S");
  bool IGNORENULLSIZEDFILES = true;
  int RENUMBERINGLEVEL = 1;
  bool VIEWRENUMBERING = true;
};

// Reads the option keys in their order with their defaults. PUBCASEMODE
// outside 0 to 4 counts as 0 (leave names as they are), so a stray value can
// never blank the name fields of new entries.
Options LoadOptions(const IniFile& ini);

// The scheme check of SCANSCHEME: only $P, $A, $S, $B, $I, hyphens and blanks;
// anything else gives "$A - $S". The result is upper case.
QString ValidateScanScheme(const QString& value);

}  // namespace zuv

// The locale facts the POSIX process files share: the message language and the charset in use.
// SPDX-License-Identifier: Apache-2.0
#pragma once

// 1 when the message language is Chinese: LC_ALL, then LC_MESSAGES, then LANG starts with zh_CN or zh_SG.
int userLanguageIsChinese();

// For a locale that is named but not installed: when iconv converts the charset after the name's '.'
// (zh_CN.GBK gives GBK), it stands in for the ANSI code page from then on. False, and the locale's
// own charset stays in use, when it cannot.
bool useNamedCharset(const char* localeName);

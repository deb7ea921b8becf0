// Zentrova's version: the numbers of the version resource's fixed part and
// its text form are both made from its four parts, which the build defines
// from the CMake cache variable ZENTROVA_VERSION (CMakeLists.txt), the one
// place of the version.
#ifndef ZENTROVA_VERSION_H
#define ZENTROVA_VERSION_H

#if !defined(ZENTROVA_VERSION_MAJOR) || !defined(ZENTROVA_VERSION_MINOR) || !defined(ZENTROVA_VERSION_PATCH) ||        \
    !defined(ZENTROVA_VERSION_BUILD)
#error "ZENTROVA_VERSION_MAJOR ... _BUILD come from the build (CMakeLists.txt, ZENTROVA_VERSION)"
#endif

// 1,0,0,1 for FILEVERSION and PRODUCTVERSION.
#define ZENTROVA_VERSION_NUMBERS                                                                                       \
    ZENTROVA_VERSION_MAJOR, ZENTROVA_VERSION_MINOR, ZENTROVA_VERSION_PATCH, ZENTROVA_VERSION_BUILD

// "1.0.0.1": the dotted parts pasted into one preprocessing number, then
// turned into a string literal (a resource compiler does not join adjacent
// string literals, so the text must come out as a single literal).
#define ZENTROVA_VERSION_JOIN_(a, b, c, d) a##.##b##.##c##.##d
#define ZENTROVA_VERSION_STR_(x) #x
#define ZENTROVA_VERSION_STR(x) ZENTROVA_VERSION_STR_(x)
#define ZENTROVA_VERSION_JOIN(a, b, c, d) ZENTROVA_VERSION_JOIN_(a, b, c, d)
#define ZENTROVA_VERSION_TEXT                                                                                          \
    ZENTROVA_VERSION_STR(ZENTROVA_VERSION_JOIN(ZENTROVA_VERSION_MAJOR, ZENTROVA_VERSION_MINOR, ZENTROVA_VERSION_PATCH, \
                                               ZENTROVA_VERSION_BUILD))

#endif  // ZENTROVA_VERSION_H

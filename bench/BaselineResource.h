// Identifiers of the baseline dialog's resources (read by windres too).
#ifndef ZENTROVA_BASELINE_RESOURCE_H
#define ZENTROVA_BASELINE_RESOURCE_H

#define IDD_BASELINE 100
#define IDC_BASELINE_LIST 1000

#endif  // ZENTROVA_BASELINE_RESOURCE_H

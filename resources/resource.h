// Identifiers of Zentrova's resources, shared by Zentrova.rc and the C++ code.
// Plain #defines only: windres reads this file through the C preprocessor.
#ifndef ZENTROVA_RESOURCE_H
#define ZENTROVA_RESOURCE_H

// Window-menu command of the About entry. Application commands of the window
// menu must be multiples of 16 below 0xF000: the low four bits belong to the
// window manager.
#define IDM_ABOUTBOX 0x0010
// The port monitor's entry, right after About.
#define IDM_MONITOR 0x0020

// Dialog templates and the About entry's text.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_ZENTROVA_DIALOG 102
#define IDD_MONITOR 103
#define IDS_MONITOR 104
#define IDD_PORT_NAME 105

// Icon and bitmaps. The icon has the lowest number of the executable's icons,
// so the shell shows it as the program's icon.
#define IDR_MAINFRAME 128
#define IDB_LOGO 130
#define IDB_ABOUT_LOGO 133

// Controls of the main dialog. IDC_PORT1 + n - 1 is the button of port n.
#define IDC_PORT1 1000
#define IDC_PORT2 1001
#define IDC_PORT3 1002
#define IDC_PORT4 1003
#define IDC_PORT5 1004
#define IDC_PORT6 1005
#define IDC_PORT7 1006
#define IDC_PORT8 1007
#define IDC_PORT9 1008
#define IDC_PORT10 1009
#define IDC_PORT11 1010
#define IDC_PORT12 1011
#define IDC_PORT13 1012
#define IDC_PORT14 1013
#define IDC_PORT15 1014
#define IDC_PORT16 1015
#define IDC_PORT17 1016
#define IDC_PORT18 1017
#define IDC_PORT19 1018
#define IDC_PORT20 1019
#define IDC_PORT21 1020
#define IDC_PORT22 1021
#define IDC_PORT23 1022
#define IDC_PORT24 1023
#define IDC_STATUS_LIST 1024
#define IDC_LOGIN_ID 1025
#define IDC_PASSWORD 1026
#define IDC_IP_ADDRESS 1027
#define IDC_GET_STATUS 1028
#define IDC_REBOOT 1029
#define IDC_PORT_MODEL 1030
#define IDC_PORT_GROUP 1031

// Controls and commands of the port monitor.
#define IDC_MONITOR_PORTS 1101
#define IDC_MONITOR_STATUS 1102
#define IDC_MONITOR_CHART 1103
#define IDC_MONITOR_INTERVAL 1104
#define IDC_MONITOR_SAVE 1105
#define IDC_MONITOR_NOTICES 1106
#define IDC_MONITOR_PROBLEMS_FIRST 1107
#define IDM_MONITOR_REBOOT 1110
#define IDM_MONITOR_RENAME 1111
#define IDM_MONITOR_COPY 1112
#define IDM_MONITOR_CLOSE_NOTICE 1113

// Controls of the port name dialog.
#define IDC_PORT_NAME_LABEL 1120
#define IDC_PORT_NAME_EDIT 1121

// Controls that the code never addresses (labels and pictures).
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#endif  // ZENTROVA_RESOURCE_H

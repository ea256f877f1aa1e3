// Identifiers of the program's resources and of the controls of its dialogs.
#pragma once

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_MIDIPLAY_DIALOG = 102;
inline constexpr int IDD_DUPFILE = 142;
inline constexpr int IDD_RENAMEFILE = 144;
inline constexpr int IDD_USER = 150;
inline constexpr int IDD_NEWUSER = 151;
inline constexpr int IDD_BOOKMANAGE = 156;
inline constexpr int IDD_BOOKNAME = 158;
inline constexpr int IDD_BOOKDUPLICATE = 159;

// Other resources.
inline constexpr int IDS_ABOUTBOX = 101;
// Same number as IDC_LOGO below, without a clash: in kMainTemplate's last row one is the control's
// id and the other the image it shows.
inline constexpr int IDB_LOGO = 140;
inline constexpr int IDR_ACCELERATOR = 149;
inline constexpr int IDR_MAINFRAME = 155;

// Commands.
inline constexpr int IDM_ABOUTBOX = 0x0010;
// F5 and Ctrl+R both carry this id in MainAccelerators. It lies far above the control ids here,
// which end at 1050, so a refresh command cannot be taken for one of them.
inline constexpr int ID_REFRESH = 32774;

// Main window.
inline constexpr int IDC_INSTALL = 4;
inline constexpr int IDC_DIRTREE = 1000;
inline constexpr int IDC_FILELIST = 1001;
inline constexpr int IDC_SONGLIST = 1002;
inline constexpr int IDC_ADD = 1003;
inline constexpr int IDC_DELETE = 1004;
inline constexpr int IDC_RENAME = 1005;
inline constexpr int IDC_EXIT = 1012;
inline constexpr int IDC_FOLDERS_LABEL = 1013;
inline constexpr int IDC_FILES_LABEL = 1015;
// Control ids need to differ only within one dialog: 1023 is also IDC_RENAME_CURLABEL, and 1024
// serves both the duplicate and the rename dialog. Look a control up in its own dialog, and check
// the ids of that dialog's group before adding one.
inline constexpr int IDC_BOOKSIZE = 1023;
inline constexpr int IDC_MANAGE_BOOKS = 1033;
inline constexpr int IDC_BOOK_LABEL = 1044;
inline constexpr int IDC_BOOKCOMBO = 1045;
inline constexpr int IDC_LOGO = 140;

// Duplicate Filename dialog.
inline constexpr int IDC_COPYAS = 1017;
inline constexpr int IDC_OVERWRITE = 1018;
inline constexpr int IDC_OVERWRITEALL = 1020;
inline constexpr int IDC_DUP_NEWNAME = 1024;

// Rename File dialog.
inline constexpr int IDC_RENAME_NEWNAME = 1021;
inline constexpr int IDC_RENAME_NEWLABEL = 1022;
inline constexpr int IDC_RENAME_CURLABEL = 1023;
inline constexpr int IDC_RENAME_CURNAME = 1024;

// Choose Palm User dialog, and its New Palm User dialog.
inline constexpr int IDC_USERCOMBO = 1025;
// This button belongs to dialog 150, while the two ids after it belong to dialog 151, which has
// its own OK and Cancel.
inline constexpr int IDC_NEWUSER = 1048;
inline constexpr int IDC_NEWUSER_LABEL = 1049;
inline constexpr int IDC_NEWUSER_NAME = 1050;

// Book Management dialog and its two name dialogs.
inline constexpr int IDC_BOOKLIST = 1026;
inline constexpr int IDC_BOOKLIST_LABEL = 1027;
inline constexpr int IDC_CREATEBOOK = 1028;
inline constexpr int IDC_DELETEBOOK = 1029;
inline constexpr int IDC_SELECTBOOK = 1030;
inline constexpr int IDC_DUPLICATEBOOK = 1031;
inline constexpr int IDC_BOOKNAME_LABEL = 1037;
inline constexpr int IDC_BOOKNAME = 1038;
inline constexpr int IDC_DUPSOURCE = 1041;
inline constexpr int IDC_DUPSOURCE_LABEL = 1042;
inline constexpr int IDC_DUPNEWNAME = 1043;
inline constexpr int IDC_DUPNEWNAME_LABEL = 1046;
inline constexpr int IDC_IMPORTBOOK = 1047;

/* The program's exit codes; the same table is in --help and the manual. */
#ifndef POWERMETER_HOST_EXIT_CODES_H
#define POWERMETER_HOST_EXIT_CODES_H

enum ExitCode {
    ExitSuccess = 0,         /* done; every reading was a number */
    ExitReadingFailed = 1,   /* at least one reading failed (NaN) */
    ExitUsage = 2,           /* bad command line */
    ExitPluginUnusable = 3,  /* plug-in not loaded, or entry points missing */
    ExitSetupFailed = 4,     /* EquipmentSetup returned -1, or the sensor stayed away too long */
    ExitOutputFailed = 5,    /* the records could not be written (--output, stdout) */
    ExitLimitsFailed = 6,    /* --limits: the verdict was FAIL */
    ExitInternalError = 70,  /* a fault of powermeter itself (the code sysexits.h gives it) */
};

/* The table as it appears at the end of every --help. */
#define POWERMETER_EXIT_CODES_HELP                                                  \
    "Exit codes:\n"                                                                 \
    "  0  success: every reading was a number (check: all 14 entry points found)\n" \
    "  1  at least one reading failed (NaN)\n"                                      \
    "  2  bad command line\n"                                                       \
    "  3  plug-in could not be loaded, or entry points are missing\n"               \
    "  4  sensor set-up failed (EquipmentSetup returned -1), or a lost sensor\n"     \
    "     stayed away longer than --wait-for-sensor\n"                              \
    "  5  the readings could not be written (the --output file, standard output)\n"  \
    "  6  read --limits: the verdict was FAIL (the mean, or a reading, outside)\n"  \
    "  70 internal error of powermeter itself (please report it)\n"                 \
    "  129, 130, 143  ended by SIGHUP, Ctrl-C, SIGTERM (128 + the signal); Ctrl-C\n"  \
    "     ending --continuous or a watch without -n or --duration exits as 0 or 1\n"

#endif /* POWERMETER_HOST_EXIT_CODES_H */

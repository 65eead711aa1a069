#include "project/ui/DateFormat.h"

#include "dataobjects/UniErrors.h"
#include "project/ProjectDate.h"

#include <cctype>

QString QtDateFormat(const std::string& pattern, char dateSeparator) {
    QString format;
    // Literal text goes in quotes, one pair for each stretch between fields, so that no letter of
    // it reads as a field.
    QString literal;
    const auto field = [&](const char* letters) {
        if (!literal.isEmpty()) format += QLatin1Char('\'') + literal + QLatin1Char('\'');
        literal.clear();
        format += QLatin1String(letters);
    };
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (size_t i = 0; i < pattern.size();) {
        const char ch = lower(pattern[i]);
        size_t run = 1;
        while (i + run < pattern.size() && lower(pattern[i + run]) == ch) ++run;
        // The runs as the store's date formatting reads them: two or more letters are one padded
        // field, a year of fewer than four letters has two digits.
        switch (ch) {
        case 'd':
            field(run >= 2 ? "dd" : "d");
            break;
        case 'm':
            field(run >= 2 ? "MM" : "M");
            break;
        case 'y':
            field(run >= 4 ? "yyyy" : "yy");
            break;
        case '/':
            literal += QString(static_cast<int>(run), QLatin1Char(dateSeparator));
            break;
        default:
            literal += QString::fromUtf8(pattern.substr(i, run));
            break;
        }
        i += run;
    }
    field("");
    return format;
}

QString ShortDateDisplayFormat() {
    return QtDateFormat(UniFormatSettings.ShortDateFormat, UniFormatSettings.DateSeparator);
}

QDateTime DateTimeFromDays(double days) {
    const TProjectCalendarDate d = ProjectCalendarDate(days);
    return QDateTime(QDate(d.Year, d.Month, d.Day),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(d.MsOfDay)));
}

double DaysFromDateTime(const QDateTime& value) {
    const QDate date = value.date();
    return ProjectDateDays({date.year(), date.month(), date.day(), value.time().msecsSinceStartOfDay()});
}

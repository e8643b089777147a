/*
 * Builds a throwaway site for editor tests: a fresh Application holds a new four-sheet workbook
 * whose path points at Baza.xls inside the temporary folder, and both variants' catalogue and
 * settings sheets are filled and their picture folders populated. m_dir is declared before
 * m_application, so folder() already works when the constructor runs. The sheet accessors hand out
 * references into the workbook the application holds, so they stay valid until the application is
 * torn down.
 */
#include "sitefixture.h"

#include "workbook/application.h"
#include "workbook/catalogue.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QImage>

namespace veltor {

SiteFixture::SiteFixture()
{
    m_application = Application::create();
    auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE"), QStringLiteral("TABLICA1"),
                                   QStringLiteral("SABIRANE1")});
    // Only the path is set here; nothing in the constructor writes the workbook to disk.
    wb->setPath(QDir(folder()).filePath(QStringLiteral("Baza.xls")));
    // wb has been moved away, so the pointer kept is to the workbook now held by the application's
    // collection.
    m_workbook = &m_application->workbooks().add(std::move(wb));

    // Both variants get the same data, so tests may use either editor.
    for (const Variant *v : {&Variant::catalogue(), &Variant::advertising()}) {
        Sheet &cat = catalogue(*v);
        const QStringList types = {QStringLiteral("Мебели"), QStringLiteral("Лампи"), QStringLiteral("Килими")};
        const QList<QStringList> objects = {
            {QStringLiteral("Стол"), QStringLiteral("Маса")},
            {QStringLiteral("Нощна"), QStringLiteral("Лампион"), QStringLiteral("Аплик")},
            {}};
        for (int t = 0; t < types.size(); ++t) {
            // Each type gets its own block of columns; the picture and main texts sit at fixed
            // offsets from the block's first column.
            const int c = catalogue::blockColumn(t);
            cat.setValue(catalogue::NameRow, c, Value(types[t]));
            for (int i = 0; i < objects[t].size(); ++i) {
                const int r = catalogue::objectRow(i);
                cat.setValue(r, c, Value(objects[t][i]));
                // The row number in each text ties it to its object, so row 5 reads "над снимката
                // 5".
                cat.setValue(r, c + catalogue::PictureText, Value(QStringLiteral("над снимката %1").arg(r)));
                cat.setValue(r, c + catalogue::MainText, Value(QStringLiteral("основен текст %1").arg(r)));
            }
        }
        Sheet &set = settings(*v);
        set.setValue(settings::SiteTitle, Value(QStringLiteral("Заглавие на сайта")));
        set.setValue(settings::FrontPageText, Value(QStringLiteral("Текст на първата страница")));
        set.setValue(settings::TypeText, Value(QStringLiteral("Текст на типовете")));
        // Matches the PNG format of tranzit.png written below.
        set.setValue(settings::LinkPictureExtension, Value(QStringLiteral("png")));
        set.setValue(settings::BackgroundColour, Value(0xF0E0D0));
        set.setValue(settings::PictureTextLayout, Value(0));
        for (const settings::StyleRow &row : {settings::TitleStyle, settings::ObjectListStyle,
                                              settings::PictureTextStyle, settings::MainTextStyle}) {
            // The first flag is true only for the style whose row is 12.
            row.writeFont(set, QStringLiteral("DejaVu Sans"), 10.5, row.row() == 12, false);
            row.writeColour(set, 0x000080, QStringLiteral("800000"));
        }

        const QString pictures = pictureFolder(*v);
        QDir().mkpath(pictures);
        // The file names differ only in the case of their extensions.
        writePicture(pictures + QStringLiteral("/P.jpg"), QSize(40, 30), Qt::gray);
        writePicture(pictures + QStringLiteral("/Osnova.JPG"), QSize(800, 600), Qt::blue);
        QImage link(60, 20, QImage::Format_RGB32);
        link.fill(Qt::yellow);
        link.save(pictures + QStringLiteral("/tranzit.png"), "PNG");
    }
}

SiteFixture::~SiteFixture()
{
    // Quits only when an application was actually made.
    if (m_application)
        m_application->quit();
}

QString SiteFixture::pictureFolder(const Variant &v) const
{
    return QDir(folder()).filePath(v.pictureFolder);
}

Sheet &SiteFixture::sheet(const QString &name) const
{
    return m_workbook->sheet(name);
}

void SiteFixture::writePicture(const QString &path, const QSize &size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The format is forced to JPEG, so a .png path would still get JPEG bytes.
    image.save(path, "JPG");
}

} // namespace veltor

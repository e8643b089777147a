#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

namespace veltor {

// The image control: shows one picture file stretched over the control. Loading a file
// reads only its header (the natural size); the picture is decoded when it is painted, so
// that walking over thousands of objects does not decode thousands of JPEG files.
class PictureFrame : public QWidget {
    Q_OBJECT
public:
    explicit PictureFrame(QWidget *parent = nullptr);

    // Throws EditorFailure when the file is missing or is not a picture; the frame then
    // keeps what it showed.
    void load(const QString &path);
    void clear();

    const QString &file() const { return m_file; }
    // The picture's natural size in pixels; empty when the frame holds no picture.
    QSize naturalSize() const { return m_natural; }

    // Pictures decoded by every frame of the process so far (for tests and benchmarks).
    static int decodeCount();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_file;
    QSize m_natural;
    QImage m_decoded; // decoded at the size it was last painted
    QSize m_decodedFor;
};

} // namespace veltor

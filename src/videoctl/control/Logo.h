#pragma once
// The caption in the video's top-right corner: a light-yellow label over a red one,
// offset by 8 twips so the red shows as a shadow.

#include <QWidget>

class QLabel;

class Logo : public QWidget
{
    Q_OBJECT

public:
    explicit Logo(const QString &caption, QWidget *parent = nullptr);

    // Font size in points; the logo takes Label1's size.
    void SetSize(int New_Size);
    int fontSize() const { return m_size; }
    QString caption() const;

private:
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    int m_size = 18;
};

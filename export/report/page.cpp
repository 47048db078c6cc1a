#include "export/report/page.h"

#include "export/report/html.h"
#include "export/report/report.h"
#include "export/report/numbers.h"

namespace report {
namespace {

// Screen: one column up to a comfortable line length; below 40rem the
// chart rows put the name above the bar. Print: A4, a page per section,
// black and white: the bars are told apart by fill pattern and label; the
// page margins carry the study, the date, the page number and, on a
// subject's page, the subject's name (named pages, in the head of each file).
constexpr char kStyle[] = R"css(
:root{color:#111;background:#fff;font:16px/1.35 "DejaVu Sans","Segoe UI",Arial,sans-serif}
body{max-width:62rem;margin:0 auto;padding:1rem}
h1{font-size:1.45rem;margin:0 0 .4rem}
h2{font-size:1.3rem;margin:0 0 .3rem;overflow-wrap:anywhere}
h3{font-size:1rem;margin:1rem 0 .35rem}
p{margin:.3rem 0;overflow-wrap:anywhere}
a{color:#114}
.note,.source-line,.chart small,.axis,dt,.bin-counts{color:#444}
.note,.source-line{font-size:.85rem}
.report-title{font-size:1.1rem;font-weight:bold}
section{border-top:2px solid #111;margin-top:2rem;padding-top:1rem}
dl{display:grid;grid-template-columns:max-content 1fr;gap:.1rem 1rem;margin:.5rem 0}
dd{margin:0;overflow-wrap:anywhere}
.chart{display:grid;grid-template-columns:minmax(9rem,17rem) 1fr 9rem;align-items:center;gap:.2rem .6rem}
.chart.profile{grid-template-columns:minmax(9rem,16rem) 1fr 8.4rem}
.chart.profile.with-rank{grid-template-columns:minmax(9rem,16rem) 1fr 8.4rem 2.4rem}
.chart.profile.with-norms{grid-template-columns:minmax(9rem,16rem) 1fr 8.4rem 10.4rem}
.chart.profile.with-rank.with-norms{grid-template-columns:minmax(9rem,16rem) 1fr 8.4rem 2.4rem 10.4rem}
.chart-row{display:contents}
.chart .measure-name{grid-column:1}
.chart svg{display:block;width:100%;height:1.1rem;overflow:visible}
.chart.profile svg{height:1.3rem}
.chart small{display:block}
.chart .first-index{margin-top:.5rem}
.chart .histogram svg{height:3.2rem}
.chart .box-line svg{height:.9rem}
.box-line,.chart .bin-counts{grid-column:2}
.box-value{font-size:.75rem;color:#444}
.axis,.bin-counts{grid-column:2;position:relative;height:1.1rem;font-size:.75rem}
.axis span,.bin-counts span{position:absolute;transform:translateX(-50%)}
.bin-counts{height:.9rem;margin-top:-.15rem}
.column-head{font-size:.75rem;color:#444;padding-left:.6rem}
.value{white-space:nowrap;font-variant-numeric:tabular-nums}
.track{fill:#fff;stroke:#777}
.quarter-lines{stroke:#bbb}
.bar-scale{fill:#555}
.bar-index{fill:url(#stripes);stroke:#111}
.bar-bin{fill:#777}
.bar-norm{fill:url(#dots);stroke:#111}
.whisker,.mean-halo,.box-plot,.track,.quarter-lines,.bar-index,.mean-line,.bar-norm{vector-effect:non-scaling-stroke}
.whisker{stroke:#000;stroke-width:1.5;fill:none}
.mean-halo{stroke:#fff;stroke-width:5}
.mean-line{stroke:#000;stroke-width:2}
.box-plot{fill:none;stroke:#000;stroke-width:2}
table{border-collapse:collapse;font-variant-numeric:tabular-nums}
th,td{border:1px solid #999;padding:.1rem .35rem}
th{text-align:left;font-weight:normal}
thead th{font-weight:bold;text-align:center}
td{text-align:right}
.summary-table td,.summary-table th,.level-table td,.level-table th{padding:.15rem .5rem}
.comparison-table{font-size:.85rem;margin-right:1px}
.comparison-table td,.comparison-table th{padding:.1rem .35rem}
.comparison-table td.significant{font-weight:bold}
.comparison-table tbody th{white-space:nowrap}
.in-words{margin:.4rem 0 .6rem}
.retest-table{font-size:.85rem}
.retest-table td,.retest-table th{padding:.05rem .4rem}
.retest-table tr.this th{font-weight:bold}
.retest-table .change{color:#444;font-size:.85em}
.retested{font-size:.9rem}
.answer-table{font-size:.8rem;margin-top:.4rem}
.answer-table td{min-width:2.6em}
.answer-table td.scored{font-weight:bold;background:#ddd;print-color-adjust:exact;-webkit-print-color-adjust:exact}
.answer-table td:empty{border:0}
.wide{overflow-x:auto}
.subject-table{font-size:.8rem;table-layout:fixed;width:100%;min-width:62em}
.list{overflow-x:auto}
.subject-table td,.subject-table th{padding:.05rem .3rem}
.subject-table th{overflow-wrap:anywhere;text-align:left}
.subject-table tbody th{white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.subject-table td.file-cell{text-align:center}
.file-legend{font-size:.8rem;overflow-wrap:anywhere}
.subject-table thead th{text-align:center;font-size:.9em;overflow-wrap:normal}
.subject-table .col-number{width:3em}.subject-table .col-sex{width:2.8em}.subject-table .col-age{width:4.6em}.subject-table .col-year{width:3.6em}.subject-table .col-date{width:6.4em}.subject-table .col-file{width:3.2em}.subject-table .col-measure{width:2.7em}.subject-table.with-norms .col-measure{width:3.2em}
@media screen{.table-block+.table-block thead{visibility:collapse}
.table-block{content-visibility:auto;contain-intrinsic-size:auto 5400px}
section.subject{content-visibility:auto;contain-intrinsic-size:auto 1500px}
section.handout{content-visibility:auto;contain-intrinsic-size:auto 1100px}}
.left-table{font-size:.8rem}
.left-table td,.left-table th{padding:.05rem .3rem;text-align:left;overflow-wrap:break-word}
.left-table th,.left-table td+td{white-space:nowrap}
.left-table td+td{text-align:right}
.left-table td+td+td{white-space:normal}
.left-table td+td+td{text-align:left}
.back{font-size:.85rem}
.answers-and-descriptions{display:flex;flex-wrap:wrap;gap:0 1.2rem;align-items:flex-start}
.answers-and-descriptions>div{flex:1 1 20rem}
.answers-and-descriptions>.answers{flex:0 1 auto;max-width:100%}
.descriptions{font-size:.8rem;margin:.3rem 0}
.descriptions p{break-inside:avoid;margin:0 0 .3rem;color:#333}
.descriptions b{color:#111;font-weight:normal}
.signature{margin-top:1.6rem;display:flex;gap:2rem;flex-wrap:wrap}
.signature span{flex:1;min-width:14rem;border-top:1px solid #111;padding-top:.15rem;font-size:.8rem;color:#444}
.handout h1{font-size:1.2rem;margin-top:.4rem}
.handout-profile{display:grid;grid-template-columns:minmax(10rem,14rem) 1fr max-content;gap:.1rem .6rem;align-items:center;margin:.6rem 0}
.handout .signature{margin-top:2.5rem}
.handout-row{display:contents}
.handout-level{white-space:nowrap}
.handout-row svg{display:block;width:100%;height:1.2rem}
.handout-about{grid-column:1/-1;margin:0 0 .5rem;font-size:.85rem;color:#333}
@media (max-width:40rem){
.handout-profile{grid-template-columns:1fr 8rem}
.handout-name{grid-column:1/-1}
body{padding:.5rem}
.chart{grid-template-columns:1fr 8.5rem}
.chart.profile{grid-template-columns:1fr 8.6rem}
.chart.profile.with-rank{grid-template-columns:1fr 8.6rem 2.2rem}
.chart.profile.with-norms{grid-template-columns:1fr 8.6rem 8rem}
.chart.profile.with-rank.with-norms{grid-template-columns:1fr 8.6rem 2.2rem 8rem}
.chart .measure-name{grid-column:1/-1;margin-top:.3rem}
.axis,.bin-counts,.box-line{grid-column:1}
.answer-table{font-size:.72rem}
.answer-table td{min-width:0;padding:.05rem .15rem}
.summary-table{font-size:.8rem}
.summary-table td,.summary-table th{padding:.1rem .3rem}
.summary-table .full-name,.level-table .full-name,.comparison-table .full-name{display:none}
}
@page{size:A4;margin:14mm 12mm}
@media print{
:root{font-size:10pt}
body{max-width:none;padding:0}
section{border:0;margin:0;padding:0;break-before:page}
header+section{break-before:auto}
.handout:first-of-type{break-before:auto}
header.single{margin-bottom:.2rem}
header.single p{margin:.1rem 0;font-size:.85rem}
header.single .instrument{display:none}
header.single h1{font-size:1.1rem;margin:0}
header{margin-bottom:.6rem}
h3{margin:.5rem 0 .15rem}
.chart .first-index{margin-top:.3rem}
.summary-table td,.summary-table th{padding:.05rem .4rem}
.summary-table{font-size:8.5pt}
.summary-table .full-name,.level-table .full-name{display:none}
.level-table{font-size:8.5pt}
.retest-table{font-size:7.5pt}
.retest-table td,.retest-table th{padding:0 .3rem}
.comparison-table{font-size:8pt}
.comparison-table td,.comparison-table th{padding:.05rem .3rem}
.chart .histogram svg{height:2.6rem}
.chart .box-line svg{height:.7rem}
.distributions{break-before:page}
.bin-counts{font-size:6.5pt;height:.7rem}
.note,.source-line{font-size:.8rem}
.chart{row-gap:.05rem}
.subject-table,.left-table{font-size:7.5pt}
.wide,.list{overflow:visible}
.subject-table{min-width:0}
thead{display:table-header-group}
tr{break-inside:avoid}
.back{display:none}
.descriptions{font-size:7pt;line-height:1.25;margin:.15rem 0}
.answers-and-descriptions{flex-wrap:nowrap}
.fields{display:flex;flex-wrap:wrap;gap:0 .35rem;margin:.2rem 0}
.fields dd{margin-right:1rem;white-space:nowrap}
.fields dt:first-child,.fields dt:first-child+dd{display:none}
.answer-table{font-size:7.5pt;margin-top:.2rem}
.answer-table td{padding:0 .3rem}
.descriptions p{margin-bottom:.1rem}
.signature{margin-top:.7rem}
}
)css";

// The patterns that mark an index bar and a norm band; referenced from
// every chart.
constexpr char kDefs[] =
    R"(<svg width="0" height="0" style="position:absolute" aria-hidden="true"><defs>)"
    R"(<pattern id="stripes" width="2" height="10" patternUnits="userSpaceOnUse">)"
    R"(<rect width="2" height="10" fill="#fff"/><rect width="1" height="10" fill="#111"/></pattern>)"
    R"(<pattern id="dots" width="2" height="2" patternUnits="userSpaceOnUse">)"
    R"(<rect width="2" height="2" fill="#eee"/><rect width="1" height="1" fill="#555"/></pattern>)"
    "</defs></svg>\n";

// The page rules every file has: the study or the instrument top left,
// the date top right, the page number bottom right.
void PageFurniture(std::string& o, const ReportSettings& s) {
  o += "@page{@top-left{content:";
  AppendCssString(o, s.title.empty() ? "Показатели и формы агрессии" : s.title);
  o += ";font-size:8pt;color:#444}@top-right{content:";
  AppendCssString(o, "Отчёт от " + s.date);
  o += R"(;font-size:8pt;color:#444}@bottom-right{content:"стр. " counter(page) " из " counter(pages);)"
       "font-size:8pt;color:#444}@bottom-left{font-size:8pt;color:#444;width:75%}}\n";
}

}  // namespace

void DocumentStart(std::string& o, const std::string& title, const ReportSettings& s, const std::string& pageRules,
                   bool furniture) {
  o += "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  o += title;
  o += "</title>\n<style>";
  o += kStyle;
  if (furniture) PageFurniture(o, s);
  o += pageRules;
  o += "</style>\n</head>\n<body>\n";
  o += kDefs;
}

void NamedPage(std::string& o, long id, std::string_view utf8) {
  o += "@page s";
  AddInt(o, id);
  o += "{@bottom-left{content:";
  AppendCssString(o, utf8);
  o += "}}\n";
}

}  // namespace report

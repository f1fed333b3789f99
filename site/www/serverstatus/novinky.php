<!DOCTYPE html>
<html lang="cs">
<head>
<meta charset="utf-8">
<title>Tarnhold novinky</title>
<style>
body{margin:0;padding:1px 3px;background:#000;color:#cfd5c8;font:9px/1.3 Tahoma,Verdana,"DejaVu Sans",sans-serif;overflow:hidden}
p{margin:0 0 1px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
b{color:#8fd14f}
</style>
</head>
<body>
<p><b>15.12.</b> Vorbix 1.8.3 je venku</p>
<p><b>02.12.</b> CoD2 No fog: nová rotace map</p>
<p><b>28.11.</b> TH^GunGame se stěhuje na cs2</p>
<p><b>20.11.</b> RENT servery pro klany</p>
<p><b>14.11.</b> UT2004 Onslaught je zpět</p>
</body>
</html>

-- Vorlim Tamberio 2: database schema for PostgreSQL.
-- The same 63 tables and 5 views as db/sqlite/schema.sql for SQLite.
--
-- Units and types:
-- * Currency columns (document amounts, balances, Precio3-Precio5 of products, line prices and costs)
--   are BIGINT counts of ten-thousandths of a peso: 1.5 pesos is stored as 15000.
--   Double columns (Precio1, Precio2, costs, percentages, stock, quantities) hold plain pesos / units.
-- * Yes/no columns are 0/1, never null; SQL tests them as = 0 or <> 0.
-- * Date-times are TIMESTAMP(0).
-- * Product codes and the login name have lower(col) indexes for case-insensitive exact lookups.
-- * No foreign-key constraints: several documents keep pointing at rows that were deleted.
-- * Statements end with ";" at the end of a line; no other line does.

-- Trigram indexes of the catalogue searches (postgresql-contrib).
CREATE EXTENSION IF NOT EXISTS pg_trgm;

-- ======================================================================
-- Catalogues
-- ======================================================================

-- Products. Id is the text key (family prefix and counter); "0" is the free-text product. Precio1,
-- Precio2, costs, percentages and stock are double; Precio3-Precio5 are currency.
CREATE TABLE tblcat_productos (
    Id                VARCHAR(255) NOT NULL PRIMARY KEY,
    Parte             VARCHAR(255),
    Familia           BIGINT,
    Marca             BIGINT,
    Modelo            BIGINT,
    Motor             BIGINT,
    Ano               VARCHAR(255),
    AnoDesplegado     TEXT,
    Proveedor         BIGINT,
    CodigoDeBarras    VARCHAR(255),
    CodigoParte       VARCHAR(255),
    CodigoOriginal    VARCHAR(255),
    MarcaProducto     BIGINT,
    Medidas           VARCHAR(255),
    Equivalencia      VARCHAR(255),
    Bodega_Anaquel    VARCHAR(255),
    Bodega_Linea      VARCHAR(255),
    Bodega_Nivel      VARCHAR(255),
    Existencia        DOUBLE PRECISION DEFAULT 0,
    Minimo            DOUBLE PRECISION,
    Maximo            DOUBLE PRECISION,
    Costo1            DOUBLE PRECISION,
    Costo2            DOUBLE PRECISION,
    Precio1           DOUBLE PRECISION,
    Precio2           DOUBLE PRECISION,
    Precio3           BIGINT,
    Precio4           BIGINT,
    Precio5           BIGINT,
    Precio1Porcentaje DOUBLE PRECISION,
    Precio2Porcentaje DOUBLE PRECISION,
    Precio3Porcentaje DOUBLE PRECISION,
    Precio4Porcentaje DOUBLE PRECISION,
    Precio5Porcentaje DOUBLE PRECISION,
    Moneda            VARCHAR(50),
    IVA               SMALLINT NOT NULL DEFAULT 0,
    ClaveSAT          VARCHAR(50),
    UnidadSAT         VARCHAR(50),
    Unidad            BIGINT,
    Marcado           INTEGER DEFAULT 0,
    FechaUltCompra    TIMESTAMP(0),
    Presentacion      VARCHAR(255),
    Bloqueado         SMALLINT NOT NULL DEFAULT 0,
    Comision          SMALLINT NOT NULL DEFAULT 0
);
CREATE INDEX ix_tblcat_productos_familia ON tblcat_productos (Familia);
CREATE INDEX ix_tblcat_productos_marca ON tblcat_productos (Marca);
CREATE INDEX ix_tblcat_productos_modelo ON tblcat_productos (Modelo);
CREATE INDEX ix_tblcat_productos_proveedor ON tblcat_productos (Proveedor);
CREATE INDEX ix_tblcat_productos_codigodebarras_lower ON tblcat_productos (lower(CodigoDeBarras));
CREATE INDEX ix_tblcat_productos_codigoparte_lower ON tblcat_productos (lower(CodigoParte));
CREATE INDEX ix_tblcat_productos_codigooriginal_lower ON tblcat_productos (lower(CodigoOriginal));
CREATE INDEX ix_tblcat_productos_equivalencia ON tblcat_productos (Equivalencia);
CREATE INDEX ix_tblcat_productos_id_lower ON tblcat_productos (lower(Id));
CREATE INDEX ix_tblcat_productos_id_prefix ON tblcat_productos ((lower(Id)) COLLATE "C");
CREATE INDEX ix_tblcat_productos_motor ON tblcat_productos (Motor);
CREATE INDEX ix_tblcat_productos_marcaproducto ON tblcat_productos (MarcaProducto);
-- Trigram index of the product's own searchable text; the searches write this same expression.
CREATE INDEX ix_tblcat_productos_texto_trgm ON tblcat_productos USING gin ((COALESCE(Id, '') || ' ' || COALESCE(Parte, '') || ' ' || COALESCE(Medidas, '') || ' ' || COALESCE(Ano, '') || ' ' || COALESCE(AnoDesplegado, '') || ' ' || COALESCE(CodigoParte, '') || ' ' || COALESCE(CodigoOriginal, '') || ' ' || COALESCE(CodigoDeBarras, '') || ' ' || COALESCE(Equivalencia, '') || ' ' || COALESCE(Bodega_Anaquel, '') || ' ' || COALESCE(Bodega_Linea, '') || ' ' || COALESCE(Bodega_Nivel, '')) gin_trgm_ops);
-- Trigram indexes of the part and original codes: "code contains" is answered from the code's own
-- index, without reading the rows that hold a code's common trigrams elsewhere in their text.
CREATE INDEX ix_tblcat_productos_codigoparte_trgm ON tblcat_productos USING gin (CodigoParte gin_trgm_ops);
CREATE INDEX ix_tblcat_productos_codigooriginal_trgm ON tblcat_productos USING gin (CodigoOriginal gin_trgm_ops);

-- Further vehicle applications of a product.
CREATE TABLE tblcat_semejantes (
    Id            BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Producto      VARCHAR(255),
    Marca         BIGINT,
    Modelo        BIGINT,
    Motor         BIGINT,
    Ano           VARCHAR(255),
    AnoDesplegado TEXT,
    Parte         VARCHAR(255)
);
CREATE INDEX ix_tblcat_semejantes_producto ON tblcat_semejantes (Producto);
CREATE INDEX ix_tblcat_semejantes_modelo ON tblcat_semejantes (Modelo);
CREATE INDEX ix_tblcat_semejantes_marca ON tblcat_semejantes (Marca);
CREATE INDEX ix_tblcat_semejantes_motor ON tblcat_semejantes (Motor);
CREATE INDEX ix_tblcat_semejantes_texto_trgm ON tblcat_semejantes USING gin ((COALESCE(Parte, '') || ' ' || COALESCE(Ano, '') || ' ' || COALESCE(AnoDesplegado, '')) gin_trgm_ops);

-- Vehicle makes.
CREATE TABLE tblcat_marcas (
    Id    BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Marca VARCHAR(255)
);

-- Vehicle models.
CREATE TABLE tblcat_modelos (
    Id     BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Marca  BIGINT,
    Modelo VARCHAR(255)
);
CREATE INDEX ix_tblcat_modelos_marca ON tblcat_modelos (Marca);

-- Engines.
CREATE TABLE tblcat_motores (
    Id     BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Marca  BIGINT,
    Modelo BIGINT,
    Motor  VARCHAR(255)
);
CREATE INDEX ix_tblcat_motores_modelo ON tblcat_motores (Modelo);

-- Product families; Consecutivo is the running number of new product ids.
CREATE TABLE tblcat_familias (
    Id                BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Familia           VARCHAR(255),
    Porcentaje        INTEGER,
    Prefijo           VARCHAR(50),
    Consecutivo       INTEGER DEFAULT 0,
    Precio1Porcentaje DOUBLE PRECISION,
    Precio2Porcentaje DOUBLE PRECISION,
    Precio3Porcentaje DOUBLE PRECISION,
    Precio4Porcentaje DOUBLE PRECISION,
    Precio5Porcentaje DOUBLE PRECISION
);

-- Suppliers.
CREATE TABLE tblcat_proveedores (
    Id                 BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Nombre             VARCHAR(255),
    Direccion          VARCHAR(255),
    Telefono1          VARCHAR(255),
    Telefono2          VARCHAR(255),
    Telefono3          VARCHAR(255),
    Fax                VARCHAR(255),
    Email              VARCHAR(255),
    CP                 VARCHAR(255),
    NombreFiscal       VARCHAR(255),
    DireccionComercial VARCHAR(255),
    RFC                VARCHAR(255),
    Ciudad             VARCHAR(255),
    Contacto_Nombre    VARCHAR(255),
    Contacto_Celular   VARCHAR(255),
    Banco              VARCHAR(255),
    Cuenta             VARCHAR(255),
    CLABE              VARCHAR(255),
    DiasCredito        INTEGER,
    LimiteCredito      BIGINT
);

-- Part brands.
CREATE TABLE tblcat_MarcasProductos (
    Id    BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Marca VARCHAR(255)
);

-- Customers.
CREATE TABLE tblcat_clientes (
    Id                 BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Nombre             VARCHAR(250),
    Direccion          VARCHAR(250),
    CP                 VARCHAR(50),
    Colonia            VARCHAR(250),
    Telefono1          VARCHAR(50),
    Telefono2          VARCHAR(50),
    Telefono3          VARCHAR(50),
    Email              VARCHAR(250),
    Contacto_Nombre    VARCHAR(250),
    Contacto_Celular   VARCHAR(50),
    TipoDescuento      INTEGER,
    Porcentaje         INTEGER,
    Descuento1         DOUBLE PRECISION,
    Descuento2         DOUBLE PRECISION,
    Descuento3         DOUBLE PRECISION,
    Credito            SMALLINT NOT NULL DEFAULT 0,
    LimiteCredito      BIGINT,
    DiasCredito        INTEGER,
    Bloqueado          SMALLINT NOT NULL DEFAULT 0,
    NombreFiscal       VARCHAR(250),
    RFC                VARCHAR(50),
    DireccionComercial VARCHAR(250),
    Numero             VARCHAR(255),
    Numeroint          VARCHAR(255),
    ColoniaFac         VARCHAR(255),
    CPFAC              VARCHAR(255),
    Municipio          VARCHAR(255),
    EstadoFAC          VARCHAR(255),
    Ciudad             VARCHAR(250),
    Fax                VARCHAR(50),
    Calle              VARCHAR(255),
    Estado             VARCHAR(255),
    CiudadFAC          VARCHAR(255),
    Pais               VARCHAR(255)
);
CREATE INDEX ix_tblcat_clientes_nombre ON tblcat_clientes (Nombre);

-- Users. Id 1 is the administrator. Password holds a salted hash.
CREATE TABLE tblcat_usuarios (
    Id       BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Nombre   VARCHAR(250),
    Usuario  VARCHAR(50),
    Password VARCHAR(255)
);
CREATE INDEX ix_tblcat_usuarios_usuario_lower ON tblcat_usuarios (lower(Usuario));

-- ======================================================================
-- Documents, balances and counters
-- ======================================================================

-- Counter row (exactly one row): last sales-note folio and import counter.
CREATE TABLE tblctrl_consecutivos (
    IdNotaVenta INTEGER DEFAULT 0,
    IdProductos INTEGER DEFAULT 0
);

-- Sales-note headers. Id is the folio drawn from tblctrl_consecutivos, not generated here. Factura 0
-- means not invoiced. Iva is the invoice tax rate in percent.
CREATE TABLE tblctrl_saldosventas (
    Id             BIGINT PRIMARY KEY,
    Fecha          TIMESTAMP(0),
    Cliente        BIGINT,
    Total          BIGINT DEFAULT 0,
    Subtotal       DOUBLE PRECISION,
    TotalIVA       DOUBLE PRECISION,
    Usuario        BIGINT,
    Credito        SMALLINT NOT NULL DEFAULT 0,
    Tipo           INTEGER,
    Efectivo       BIGINT,
    Tarjeta        BIGINT,
    Cheque         BIGINT,
    EfectivoPagado BIGINT,
    Cambio         BIGINT,
    Vendedor       BIGINT,
    Factura        INTEGER DEFAULT 0,
    FechaFactura   TIMESTAMP(0),
    ClienteFactura BIGINT,
    Iva            DOUBLE PRECISION,
    TipoIVA        INTEGER,
    NoDocumento    INTEGER
);
CREATE INDEX ix_tblctrl_saldosventas_fecha ON tblctrl_saldosventas (Fecha);
CREATE INDEX ix_tblctrl_saldosventas_cliente ON tblctrl_saldosventas (Cliente);
CREATE INDEX ix_tblctrl_saldosventas_factura ON tblctrl_saldosventas (Factura);

-- Sales-note lines; Saldo is the note Id.
CREATE TABLE tblctrl_kardexventas (
    Id          BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Saldo       BIGINT,
    Producto    VARCHAR(255),
    Nombre      VARCHAR(255),
    Cantidad    DOUBLE PRECISION,
    PrecioSIVA  DOUBLE PRECISION,
    Precio      BIGINT,
    TotalIVA    DOUBLE PRECISION,
    Costo       BIGINT,
    Fecha       TIMESTAMP(0),
    Usuario     BIGINT,
    Vendedor    BIGINT,
    Comision    DOUBLE PRECISION,
    Cancelado   SMALLINT NOT NULL DEFAULT 0,
    Credito     SMALLINT NOT NULL DEFAULT 0,
    IVA         DOUBLE PRECISION,
    SubTotalIVA DOUBLE PRECISION
);
CREATE INDEX ix_tblctrl_kardexventas_saldo ON tblctrl_kardexventas (Saldo);
CREATE INDEX ix_tblctrl_kardexventas_producto ON tblctrl_kardexventas (Producto);
CREATE INDEX ix_tblctrl_kardexventas_fecha ON tblctrl_kardexventas (Fecha);

-- Receivables, one per credit note; Documento is the note Id, Saldo the open balance.
CREATE TABLE tblctrl_credito (
    Id               BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Cliente          BIGINT,
    Documento        BIGINT,
    Cantidad         BIGINT DEFAULT 0,
    Saldo            BIGINT DEFAULT 0,
    Fecha            TIMESTAMP(0),
    Pagado           SMALLINT NOT NULL DEFAULT 0,
    FechaVencimiento TIMESTAMP(0),
    Status           VARCHAR(250),
    -- What the invoice of the note raised Cantidad and Saldo by; cancelling it gives
    -- exactly that back. NULL: invoiced before this was recorded.
    AumentoFactura      BIGINT,
    AumentoSaldoFactura BIGINT
);
CREATE INDEX ix_tblctrl_credito_cliente ON tblctrl_credito (Cliente);
CREATE INDEX ix_tblctrl_credito_documento ON tblctrl_credito (Documento);

-- Customer payment headers. Factura NULL or "0" means no payment complement; never store "".
CREATE TABLE TblCtrl_SaldosCredito (
    Id           BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Fecha        TIMESTAMP(0),
    Cantidad     BIGINT,
    Cliente      BIGINT,
    Usuario      BIGINT,
    InfoExtra    VARCHAR(255),
    FormaDePago  VARCHAR(255),
    Corte        SMALLINT NOT NULL DEFAULT 0,
    Factura      VARCHAR(255),
    FechaFactura TIMESTAMP(0)
);
CREATE INDEX ix_tblctrl_saldoscredito_cliente ON TblCtrl_SaldosCredito (Cliente);
CREATE INDEX ix_tblctrl_saldoscredito_fecha ON TblCtrl_SaldosCredito (Fecha);

-- Applications of a payment to notes; Saldo is the payment header Id.
CREATE TABLE tblctrl_kardexcredito (
    Id            BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Credito       BIGINT,
    Documento     BIGINT,
    Saldo         BIGINT,
    Cliente       BIGINT,
    Cantidad      BIGINT,
    Fecha         TIMESTAMP(0),
    Status        VARCHAR(250),
    TipoPago      VARCHAR(255),
    Efectivo      BIGINT,
    Tarjeta       BIGINT,
    Cheque        BIGINT,
    Referencia    VARCHAR(255),
    Usuario       BIGINT,
    Corte         SMALLINT NOT NULL DEFAULT 0,
    SaldoAnterior BIGINT,
    SaldoActual   BIGINT
);
CREATE INDEX ix_tblctrl_kardexcredito_saldo ON tblctrl_kardexcredito (Saldo);
CREATE INDEX ix_tblctrl_kardexcredito_credito ON tblctrl_kardexcredito (Credito);
CREATE INDEX ix_tblctrl_kardexcredito_documento ON tblctrl_kardexcredito (Documento);

-- Per-family discounts of a customer.
CREATE TABLE tblctrl_descuentos (
    Id         BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Cliente    BIGINT,
    Familia    BIGINT,
    Porcentaje INTEGER
);
CREATE INDEX ix_tblctrl_descuentos_cliente ON tblctrl_descuentos (Cliente);

-- Saved quotations.
CREATE TABLE tblctrl_saldoscotizaciones (
    Id      BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Fecha   TIMESTAMP(0),
    Cliente BIGINT,
    Total   BIGINT,
    Nombre  VARCHAR(250),
    Factura INTEGER,
    Tipo    INTEGER,
    Usuario BIGINT,
    Credito SMALLINT NOT NULL DEFAULT 0
);

-- Quotation lines; Saldo is the quotation Id.
CREATE TABLE tblctrl_kardexcotizaciones (
    Id        BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Saldo     BIGINT,
    Producto  VARCHAR(255),
    Cantidad  DOUBLE PRECISION,
    Precio    BIGINT,
    Costo     BIGINT,
    Fecha     TIMESTAMP(0),
    Nombre    VARCHAR(255),
    Cancelado SMALLINT NOT NULL DEFAULT 0,
    Credito   SMALLINT NOT NULL DEFAULT 0
);
CREATE INDEX ix_tblctrl_kardexcotizaciones_saldo ON tblctrl_kardexcotizaciones (Saldo);

-- Stock transfers.
CREATE TABLE tblctrl_saldostraspasos (
    Id      BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Fecha   TIMESTAMP(0),
    Cliente BIGINT,
    Total   BIGINT,
    Usuario BIGINT,
    Factura INTEGER,
    Tipo    INTEGER
);
CREATE INDEX ix_tblctrl_saldostraspasos_fecha ON tblctrl_saldostraspasos (Fecha);

-- Transfer lines; Saldo is the transfer Id.
CREATE TABLE tblctrl_kardextraspasos (
    Id         BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Saldo      BIGINT,
    Producto   VARCHAR(255),
    Cantidad   DOUBLE PRECISION,
    Precio     BIGINT,
    Costo      BIGINT,
    Fecha      TIMESTAMP(0),
    Cancelado  SMALLINT NOT NULL DEFAULT 0,
    PrecioSIVA DOUBLE PRECISION,
    TotalIVA   DOUBLE PRECISION
);
CREATE INDEX ix_tblctrl_kardextraspasos_saldo ON tblctrl_kardextraspasos (Saldo);

-- Cancelled note headers: the columns of tblctrl_saldosventas (Id is the copied folio, not a key) plus
-- the moment and user of the cancellation.
CREATE TABLE tblctrl_saldosventascancelaciones (
    Id                 BIGINT,
    Fecha              TIMESTAMP(0),
    Cliente            BIGINT,
    Total              BIGINT DEFAULT 0,
    Subtotal           DOUBLE PRECISION,
    TotalIVA           DOUBLE PRECISION,
    Usuario            BIGINT,
    Credito            SMALLINT NOT NULL DEFAULT 0,
    Tipo               INTEGER,
    Efectivo           BIGINT,
    Tarjeta            BIGINT,
    Cheque             BIGINT,
    EfectivoPagado     BIGINT,
    Cambio             BIGINT,
    Vendedor           BIGINT,
    Factura            INTEGER DEFAULT 0,
    FechaFactura       TIMESTAMP(0),
    ClienteFactura     BIGINT,
    Iva                DOUBLE PRECISION,
    TipoIVA            INTEGER,
    NoDocumento        INTEGER,
    FechaCancelacion   TIMESTAMP(0),
    UsuarioCancelacion BIGINT
);
CREATE INDEX ix_tblctrl_saldosventascancelaciones_id ON tblctrl_saldosventascancelaciones (Id);
CREATE INDEX ix_tblctrl_saldosventascancelaciones_fechacancelacion ON tblctrl_saldosventascancelaciones (FechaCancelacion);

-- Cancelled note lines: the columns of tblctrl_kardexventas; Id is the copied line Id, not a key.
CREATE TABLE tblctrl_kardexventasCancelaciones (
    Id          BIGINT,
    Saldo       BIGINT,
    Producto    VARCHAR(255),
    Nombre      VARCHAR(255),
    Cantidad    DOUBLE PRECISION,
    PrecioSIVA  DOUBLE PRECISION,
    Precio      BIGINT,
    TotalIVA    DOUBLE PRECISION,
    Costo       BIGINT,
    Fecha       TIMESTAMP(0),
    Usuario     BIGINT,
    Vendedor    BIGINT,
    Comision    DOUBLE PRECISION,
    Cancelado   SMALLINT NOT NULL DEFAULT 0,
    Credito     SMALLINT NOT NULL DEFAULT 0,
    IVA         DOUBLE PRECISION,
    SubTotalIVA DOUBLE PRECISION
);
CREATE INDEX ix_tblctrl_kardexventascancelaciones_saldo ON tblctrl_kardexventasCancelaciones (Saldo);

-- Returned lines, partial or whole.
CREATE TABLE tblctrl_kardexdevoluciones (
    Id             BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Fecha          TIMESTAMP(0),
    FechaNota      TIMESTAMP(0),
    Producto       VARCHAR(255),
    Cantidad       DOUBLE PRECISION,
    Precio         BIGINT,
    Costo          BIGINT,
    Total          BIGINT,
    CodigoParte    VARCHAR(255),
    CodigoOriginal VARCHAR(255),
    CodigodeBarras VARCHAR(255),
    Usuario        BIGINT,
    Documento      BIGINT
);
CREATE INDEX ix_tblctrl_kardexdevoluciones_fecha ON tblctrl_kardexdevoluciones (Fecha);

-- Copies of returned sale lines: the columns of tblctrl_kardexventas plus FechaDevolucion. Id holds
-- the sale line Id and is deliberately neither a key nor unique.
CREATE TABLE tblctrl_kardexventasdevoluciones (
    Id              BIGINT,
    Saldo           BIGINT,
    Producto        VARCHAR(255),
    Nombre          VARCHAR(255),
    Cantidad        DOUBLE PRECISION,
    PrecioSIVA      DOUBLE PRECISION,
    Precio          BIGINT,
    TotalIVA        DOUBLE PRECISION,
    Costo           BIGINT,
    Fecha           TIMESTAMP(0),
    Usuario         BIGINT,
    Vendedor        BIGINT,
    Comision        DOUBLE PRECISION,
    Cancelado       SMALLINT NOT NULL DEFAULT 0,
    Credito         SMALLINT NOT NULL DEFAULT 0,
    IVA             DOUBLE PRECISION,
    SubTotalIVA     DOUBLE PRECISION,
    FechaDevolucion TIMESTAMP(0)
);
CREATE INDEX ix_tblctrl_kardexventasdevoluciones_saldo ON tblctrl_kardexventasdevoluciones (Saldo);
CREATE INDEX ix_tblctrl_kardexventasdevoluciones_fechadevolucion ON tblctrl_kardexventasdevoluciones (FechaDevolucion);

-- Exchange rate (exactly one row): pesos per dollar.
CREATE TABLE tblctrl_tipodecambio (
    TipoCambio DOUBLE PRECISION
);

-- Modules that can be granted, as a two-level tree (Padre 0 = top level).
CREATE TABLE tblctrl_modulos (
    Id     BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Modulo VARCHAR(50),
    Padre  BIGINT
);
CREATE INDEX ix_tblctrl_modulos_padre ON tblctrl_modulos (Padre);

-- Printed invoices: one row per sale line; the rows of one invoice share Factura.
CREATE TABLE tblCtrl_Facturas (
    Id             BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Factura        VARCHAR(255),
    RazonSocial    VARCHAR(255),
    RFC            VARCHAR(255),
    Domicilio      VARCHAR(255),
    Ciudad         VARCHAR(255),
    Telefono       VARCHAR(255),
    Fecha          VARCHAR(255),
    Catidad        VARCHAR(255),
    Descripcion    TEXT,
    PrecioUnitario BIGINT,
    Importe        BIGINT,
    Unidad         VARCHAR(255),
    Cuenta         VARCHAR(255),
    Subtotal       BIGINT,
    IVa            BIGINT,
    Total          BIGINT,
    TotalConLetra  VARCHAR(255),
    TipoPago       VARCHAR(255)
);
CREATE INDEX ix_tblctrl_facturas_factura ON tblCtrl_Facturas (Factura);

-- Purchase headers. Cliente holds the supplier Id.
CREATE TABLE tblctrl_saldoscompras (
    Id        BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Fecha     TIMESTAMP(0),
    Cliente   BIGINT,
    Usuario   BIGINT,
    Credito   SMALLINT NOT NULL DEFAULT 0,
    Subtotal  BIGINT,
    IVA       BIGINT,
    Total     BIGINT DEFAULT 0,
    Descuento BIGINT,
    Factura   VARCHAR(255),
    Tipo      INTEGER
);
CREATE INDEX ix_tblctrl_saldoscompras_fecha ON tblctrl_saldoscompras (Fecha);
CREATE INDEX ix_tblctrl_saldoscompras_cliente ON tblctrl_saldoscompras (Cliente);

-- Purchase lines; Saldo is the purchase Id.
CREATE TABLE tblctrl_kardexcompras (
    Id        BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Producto  VARCHAR(255),
    Cantidad  DOUBLE PRECISION,
    Costo     BIGINT,
    Precio    BIGINT,
    Fecha     TIMESTAMP(0),
    Saldo     BIGINT,
    Factura   VARCHAR(255),
    Cancelado SMALLINT NOT NULL DEFAULT 0
);
CREATE INDEX ix_tblctrl_kardexcompras_saldo ON tblctrl_kardexcompras (Saldo);
CREATE INDEX ix_tblctrl_kardexcompras_producto ON tblctrl_kardexcompras (Producto);
CREATE INDEX ix_tblctrl_kardexcompras_fecha ON tblctrl_kardexcompras (Fecha);

-- Accounts payable, one per credit purchase; Saldo is the open balance.
CREATE TABLE tblctrl_cuentasxpagar (
    Id               BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Proveedor        BIGINT,
    Documento        VARCHAR(255),
    Compra           BIGINT,
    Cantidad         BIGINT DEFAULT 0,
    Saldo            BIGINT DEFAULT 0,
    Fecha            TIMESTAMP(0),
    FechaVencimiento TIMESTAMP(0),
    Pagado           SMALLINT NOT NULL DEFAULT 0,
    Status           VARCHAR(250)
);
CREATE INDEX ix_tblctrl_cuentasxpagar_proveedor ON tblctrl_cuentasxpagar (Proveedor);
CREATE INDEX ix_tblctrl_cuentasxpagar_compra ON tblctrl_cuentasxpagar (Compra);

-- Supplier payments; Cuenta is the payable Id.
CREATE TABLE tblCtrl_Kardexcuentasxpagar (
    Id           BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Cuenta       BIGINT,
    Cantidad     BIGINT,
    Fecha        TIMESTAMP(0),
    Proveedor    BIGINT,
    ProveedorNom VARCHAR(250),
    MetodoPago   VARCHAR(255),
    NoCuenta     VARCHAR(255)
);
CREATE INDEX ix_tblctrl_kardexcuentasxpagar_cuenta ON tblCtrl_Kardexcuentasxpagar (Cuenta);
CREATE INDEX ix_tblctrl_kardexcuentasxpagar_proveedor ON tblCtrl_Kardexcuentasxpagar (Proveedor);
CREATE INDEX ix_tblctrl_kardexcuentasxpagar_fecha ON tblCtrl_Kardexcuentasxpagar (Fecha);

-- ======================================================================
-- Application data
-- ======================================================================

-- Configuration store: one row per setting number (Id); Valor always text.
CREATE TABLE tbl_app_configuracion (
    Id     BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Nombre VARCHAR(50),
    Valor  VARCHAR(250)
);

-- Counter row of electronic documents (exactly one row). FechaActual is the last merchandise snapshot.
CREATE TABLE Tbl_App_Consecutivos (
    FacturaSerie            VARCHAR(255),
    FacturaConsecutivo      INTEGER DEFAULT 0,
    FacturaPagosConsecutivo INTEGER DEFAULT 0,
    FechaActual             TIMESTAMP(0),
    Productos               INTEGER,
    Factureya               INTEGER,
    OrdenesProduccion       INTEGER,
    Notas                   INTEGER,
    Remisiones              INTEGER
);

-- Sellers. CampoExtra1 is the seller key and holds a salted hash.
CREATE TABLE tbl_app_vendedores (
    Id            BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Nombre        VARCHAR(255),
    Direccion     VARCHAR(255),
    TelCasa       VARCHAR(255),
    TelCelular    VARCHAR(255),
    TelAlterno1   VARCHAR(255),
    TelAlterno2   VARCHAR(255),
    Correo        VARCHAR(255),
    CampoExtra1   VARCHAR(255),
    CampoExtra2   VARCHAR(255),
    CampoExtra3   VARCHAR(255),
    Sobrecomision DOUBLE PRECISION
);

-- Units of measure of the store.
CREATE TABLE tbl_app_Unidades (
    Id          BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Unidad      VARCHAR(50),
    Abreviatura VARCHAR(255),
    ClaveSAT    VARCHAR(255)
);

-- Electronic invoice headers: one row per invoiced note; rows of one invoice share Folio.
CREATE TABLE tbl_app_saldosCFDI (
    Id                BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Folio             INTEGER,
    Cliente           BIGINT,
    RFCCliente        VARCHAR(255),
    Subtotal          BIGINT,
    IVA               BIGINT,
    Total             BIGINT,
    TotalConLetra     VARCHAR(255),
    ImpuestoNombre    VARCHAR(255),
    IVARetenido       BIGINT,
    TasaIVARetenido   DOUBLE PRECISION,
    ISRRetenido       BIGINT,
    TasaISRRetenido   DOUBLE PRECISION,
    Cuenta            VARCHAR(255),
    Metodo            VARCHAR(255),
    DescuentoAplicado BIGINT,
    IEPS              BIGINT,
    ISH               BIGINT,
    TasaISH           DOUBLE PRECISION
);
CREATE INDEX ix_tbl_app_saldoscfdi_folio ON tbl_app_saldosCFDI (Folio);
CREATE INDEX ix_tbl_app_saldoscfdi_cliente ON tbl_app_saldosCFDI (Cliente);

-- Electronic invoice lines, linked to the header by Folio.
CREATE TABLE tbl_app_KardexCFDI (
    Id               BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Folio            INTEGER,
    Cantidad         DOUBLE PRECISION,
    Descripcion      TEXT,
    PUnitario        BIGINT,
    Importe          BIGINT,
    ClaveUnidad      VARCHAR(255),
    Unidad           VARCHAR(255),
    Codigo           VARCHAR(255),
    ClaveSAT         VARCHAR(255),
    NoIdentificacion VARCHAR(255),
    IVA              VARCHAR(255),
    CodigoDeBarras   VARCHAR(255),
    CodigoParte      VARCHAR(255),
    CodigoOriginal   VARCHAR(255),
    Marca            VARCHAR(255),
    Modelo           VARCHAR(255),
    Ano              VARCHAR(255),
    IEPS             VARCHAR(255)
);
CREATE INDEX ix_tbl_app_kardexcfdi_folio ON tbl_app_KardexCFDI (Folio);

-- One row per stamped document (invoices and payment complements). Folio is text.
CREATE TABLE Tbl_app_CFDIs (
    ID                     BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Folio                  VARCHAR(255),
    Serie                  VARCHAR(255),
    Fecha                  VARCHAR(255),
    CFDI                   TEXT,
    VersionTimbrado        VARCHAR(255),
    UUID                   VARCHAR(255),
    FechaTimbrado          VARCHAR(255),
    SelloCFD               TEXT,
    NumeroDeCertificadoSAT VARCHAR(255),
    SelloSAT               TEXT,
    CadenaOriginalTimbre   TEXT,
    CertificadoEmisor      VARCHAR(255),
    LugarExpedicion        VARCHAR(255),
    MetodoPago             VARCHAR(255),
    Cuenta                 VARCHAR(255),
    LeyendaImpresa         VARCHAR(255),
    UsoCFDI                VARCHAR(255),
    CondicionesDePago      VARCHAR(255),
    Resultado              VARCHAR(255),
    MensajeError           TEXT,
    CreditosRestantes      INTEGER,
    FechaExp               VARCHAR(255)
);
CREATE INDEX ix_tbl_app_cfdis_folio ON Tbl_app_CFDIs (Folio);
CREATE INDEX ix_tbl_app_cfdis_uuid ON Tbl_app_CFDIs (UUID);

-- Payment-complement headers.
CREATE TABLE Tbl_App_SaldosCFDIPagos (
    Id         BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Folio      VARCHAR(255),
    Cliente    BIGINT,
    RFCCliente VARCHAR(255)
);
CREATE INDEX ix_tbl_app_saldoscfdipagos_folio ON Tbl_App_SaldosCFDIPagos (Folio);

-- Payment-complement lines, one per related invoice; Saldo is the header Id.
CREATE TABLE Tbl_App_KardexCFDIPagos (
    Id               BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Saldo            BIGINT,
    IdDocumento      VARCHAR(255),
    Folio            VARCHAR(255),
    MonedaDR         VARCHAR(255),
    MetodoDePagoDR   VARCHAR(255),
    NumParcialidad   VARCHAR(255),
    ImpSaldoAnt      VARCHAR(255),
    ImpPago          VARCHAR(255),
    ImpSaldoInsoluto VARCHAR(255),
    FormaDePagoP     VARCHAR(255),
    Serie            VARCHAR(255),
    Cantidad         DOUBLE PRECISION,
    Descripcion      VARCHAR(255),
    PUnitario        BIGINT,
    Importe          BIGINT,
    TipoCambioDR     VARCHAR(255),
    Unidad           VARCHAR(255),
    Codigo           VARCHAR(255),
    ClaveUnidad      VARCHAR(255),
    ClaveSAT         VARCHAR(255),
    NoIdentificacion VARCHAR(255),
    FechaPago        VARCHAR(255),
    IVA              VARCHAR(255),
    IEPS             VARCHAR(255),
    MonedaP          VARCHAR(255),
    TipoCambioP      VARCHAR(255),
    Monto            VARCHAR(255),
    NumOperacion     VARCHAR(255),
    RfcEmisorCtaOrd  VARCHAR(255),
    NomBancoOrdExt   VARCHAR(255),
    CtaOrdenante     VARCHAR(255),
    RfcEmisorCtaBen  VARCHAR(255),
    CtaBeneficiario  VARCHAR(255),
    TipoCadPago      VARCHAR(255),
    CertPago         TEXT,
    CadPago          TEXT,
    SelloPago        TEXT
);
CREATE INDEX ix_tbl_app_kardexcfdipagos_saldo ON Tbl_App_KardexCFDIPagos (Saldo);

-- Purchase-order headers. Cliente holds the supplier Id, Tipo its name.
CREATE TABLE Tbl_App_Saldos_OrdenesDeCompra (
    Id              BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Fecha           TIMESTAMP(0),
    Cliente         BIGINT,
    Tipo            VARCHAR(255),
    Total           BIGINT,
    Efectivo        BIGINT,
    Cambio          BIGINT,
    Tarjeta         BIGINT,
    Cheque          BIGINT,
    EfectivoPagado  BIGINT,
    CostosExtras    BIGINT,
    Factura         INTEGER,
    Iva             INTEGER,
    TipoIva         INTEGER,
    Vendedor        BIGINT,
    Credito         SMALLINT NOT NULL DEFAULT 0,
    Descuento       DOUBLE PRECISION,
    FechaPedido     TIMESTAMP(0),
    FechaEntrega    TIMESTAMP(0),
    TerminosEntrega VARCHAR(255),
    TerminosPago    VARCHAR(255),
    LugarEntrega    VARCHAR(255)
);
CREATE INDEX ix_tbl_app_saldos_ordenesdecompra_fecha ON Tbl_App_Saldos_OrdenesDeCompra (Fecha);

-- Purchase-order lines; Saldo is the order Id.
CREATE TABLE Tbl_App_Kardex_OrdenesDeCompra (
    Id                BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Saldo             BIGINT,
    Cantidad          DOUBLE PRECISION,
    CodigoInterno     VARCHAR(255),
    CodigoDeBarras    VARCHAR(255),
    CodigoDeProveedor VARCHAR(255),
    Nombre            VARCHAR(255),
    Costo             BIGINT
);
CREATE INDEX ix_tbl_app_kardex_ordenesdecompra_saldo ON Tbl_App_Kardex_OrdenesDeCompra (Saldo);

-- Bank accounts; Saldo changes only by movements.
CREATE TABLE tbl_app_cuentasbancos (
    Id     BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Cuenta VARCHAR(50),
    Banco  VARCHAR(50),
    Saldo  BIGINT DEFAULT 0
);

-- Bank movements: Cantidad negative for a withdrawal (Tipo 1), positive for a deposit (Tipo 2).
CREATE TABLE tbl_app_bancos (
    Id       BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Cuenta   BIGINT,
    Tipo     INTEGER,
    Cantidad BIGINT,
    Concepto VARCHAR(250),
    Fecha    TIMESTAMP(0),
    Saldo    BIGINT
);
CREATE INDEX ix_tbl_app_bancos_cuenta ON tbl_app_bancos (Cuenta);
CREATE INDEX ix_tbl_app_bancos_fecha ON tbl_app_bancos (Fecha);

-- Post-dated cheques. Proveedor is the payee as free text.
CREATE TABLE tbl_app_cheques (
    Id               BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    NoCheque         VARCHAR(255),
    Cuenta           BIGINT,
    Cantidad         BIGINT,
    Proveedor        VARCHAR(255),
    FechaEmision     TIMESTAMP(0),
    FechaVencimiento TIMESTAMP(0),
    Status           VARCHAR(255)
);
CREATE INDEX ix_tbl_app_cheques_fechavencimiento ON tbl_app_cheques (FechaVencimiento);

-- Expense and income categories.
CREATE TABLE tbl_app_categoriasfinanzas (
    Id        BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Categoria VARCHAR(50)
);

-- Expenses (Tipo 1, negative Cantidad) and other income (Tipo 2, positive).
CREATE TABLE tbl_app_movimientosfinanzas (
    Id          BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Titulo      VARCHAR(250),
    Categoria   BIGINT,
    Tipo        INTEGER,
    Cantidad    BIGINT,
    Descripcion VARCHAR(250),
    Fecha       TIMESTAMP(0)
);
CREATE INDEX ix_tbl_app_movimientosfinanzas_fecha ON tbl_app_movimientosfinanzas (Fecha);
CREATE INDEX ix_tbl_app_movimientosfinanzas_categoria ON tbl_app_movimientosfinanzas (Categoria);

-- Fixed assets; TiempoVida is the useful life in months.
CREATE TABLE tbl_app_activos (
    Id            BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Nombre        VARCHAR(250),
    Precio        BIGINT,
    PrecioReVenta BIGINT,
    TiempoVida    INTEGER,
    Fecha         TIMESTAMP(0)
);

-- Liabilities; Saldo starts equal to Cantidad.
CREATE TABLE tbl_app_pasivos (
    Id       BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Nombre   VARCHAR(250),
    Cantidad BIGINT,
    Fecha    TIMESTAMP(0),
    Saldo    BIGINT DEFAULT 0
);

-- Liability movements: Tipo "Aumento" (negative Cantidad) or "Pago" (positive).
CREATE TABLE tbl_app_movimientospasivos (
    Id       BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Pasivo   BIGINT,
    Tipo     VARCHAR(250),
    Cantidad BIGINT,
    Fecha    TIMESTAMP(0),
    Saldo    BIGINT
);
CREATE INDEX ix_tbl_app_movimientospasivos_pasivo ON tbl_app_movimientospasivos (Pasivo);

-- ======================================================================
-- Tax authority catalogues (read only; filled from db/sat/*.csv by column name)
-- ======================================================================

-- SAT product/service keys (c_ClaveProdServ).
CREATE TABLE Tbl_SAT_ClavesProductosYServicios (
    ClaveProdServ VARCHAR(50) NOT NULL PRIMARY KEY,
    Descripcion   VARCHAR(255)
);

-- Classification of the product/service keys.
CREATE TABLE Tbl_SAT_Clasif_ClavesProductosYServicios (
    Tipo         VARCHAR(50),
    cve_division VARCHAR(50),
    division     VARCHAR(255),
    cve_grupo    VARCHAR(50),
    Grupo        VARCHAR(255),
    cve_clase    VARCHAR(50),
    Clase        VARCHAR(255)
);
CREATE INDEX ix_tbl_sat_clasif_clavesproductosyservicios_cve_division ON Tbl_SAT_Clasif_ClavesProductosYServicios (cve_division);
CREATE INDEX ix_tbl_sat_clasif_clavesproductosyservicios_cve_grupo ON Tbl_SAT_Clasif_ClavesProductosYServicios (cve_grupo);
CREATE INDEX ix_tbl_sat_clasif_clavesproductosyservicios_cve_clase ON Tbl_SAT_Clasif_ClavesProductosYServicios (cve_clase);

-- SAT unit keys (c_ClaveUnidad).
CREATE TABLE Tbl_SAT_Unidades (
    ClaveUnidad VARCHAR(50) NOT NULL PRIMARY KEY,
    Nombre      VARCHAR(255),
    Simbolo     VARCHAR(255),
    Descripcion TEXT
);

-- ======================================================================
-- Work tables (shared by every workstation)
-- ======================================================================

-- Print scratch for quotations and payment receipts; emptied before each use.
CREATE TABLE tbltmp_ticket (
    Id        BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Producto  VARCHAR(255),
    Cantidad  DOUBLE PRECISION,
    Nombre    VARCHAR(255),
    Precio    BIGINT,
    Fecha     TIMESTAMP(0),
    Costo     BIGINT,
    Cancelado SMALLINT NOT NULL DEFAULT 0,
    Saldo     BIGINT,
    Factura   VARCHAR(255)
);

-- The open tickets of this workstation: one row per ticket line whose quantity
-- was taken off stock and not sold yet. Kept in the workstation's own database;
-- a run that died leaves its rows, and the next start gives that stock back.
CREATE TABLE tbltmp_ticketsabiertos (
    Id       BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Sesion   VARCHAR(50) NOT NULL,
    Ticket   BIGINT NOT NULL,
    Producto VARCHAR(255) NOT NULL,
    Cantidad DOUBLE PRECISION NOT NULL,
    Fecha    TIMESTAMP(0)
);

-- Barcode label rows, one per label; no key.
CREATE TABLE tbltmp_etiquetas (
    Codigo         VARCHAR(255),
    Nombre         VARCHAR(255),
    CodigoOriginal VARCHAR(255),
    Precio1        BIGINT,
    Precio2        BIGINT,
    Precio3        BIGINT,
    Precio4        BIGINT,
    Precio5        BIGINT
);

-- Purchase drafts: one row per draft line, sharing Nombre.
CREATE TABLE TblTmp_ComprasGuardadas (
    Id                 BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Nombre             VARCHAR(50),
    Proveedor          BIGINT,
    Factura            VARCHAR(255),
    Credito            SMALLINT NOT NULL DEFAULT 0,
    Fecha              TIMESTAMP(0),
    FechaPago          TIMESTAMP(0),
    Incremental        DOUBLE PRECISION,
    Descuento          DOUBLE PRECISION,
    Iva                DOUBLE PRECISION,
    PreciosCImpuestos  SMALLINT NOT NULL DEFAULT 0,
    PreciosAutomaticos SMALLINT NOT NULL DEFAULT 0,
    Producto           VARCHAR(255),
    Cantidad           DOUBLE PRECISION,
    Costo              BIGINT,
    Precio1            BIGINT,
    Precio2            BIGINT,
    Precio3            BIGINT,
    Precio4            BIGINT,
    Precio5            BIGINT,
    Precio             DOUBLE PRECISION
);
CREATE INDEX ix_tbltmp_comprasguardadas_nombre ON TblTmp_ComprasGuardadas (Nombre);

-- The purchase order being captured.
CREATE TABLE tbl_tmp_ordenesdecompra (
    Id                BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Cantidad          DOUBLE PRECISION,
    CodigoInterno     VARCHAR(255),
    CodigoDeBarras    VARCHAR(255),
    CodigoDeProveedor VARCHAR(255),
    Nombre            VARCHAR(255),
    Costo             BIGINT
);

-- ======================================================================
-- Dated snapshots (readers take the highest Id at or before a date)
-- ======================================================================

-- Merchandise value per family.
CREATE TABLE tbl_hist_mercancias (
    Id      BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    familia BIGINT,
    total   BIGINT,
    fecha   TIMESTAMP(0)
);
CREATE INDEX ix_tbl_hist_mercancias_familia ON tbl_hist_mercancias (familia);
CREATE INDEX ix_tbl_hist_mercancias_fecha ON tbl_hist_mercancias (fecha);

-- Total payables and receivables.
CREATE TABLE Tbl_Hist_CuentasXPagarXCobrar (
    Id           BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Fecha        TIMESTAMP(0),
    SaldoXPagar  BIGINT,
    SaldoXCobrar BIGINT
);
CREATE INDEX ix_tbl_hist_cuentasxpagarxcobrar_fecha ON Tbl_Hist_CuentasXPagarXCobrar (Fecha);

-- Bank account balances.
CREATE TABLE tbl_hist_bancos (
    Id     BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    cuenta BIGINT,
    saldo  BIGINT,
    fecha  TIMESTAMP(0)
);
CREATE INDEX ix_tbl_hist_bancos_cuenta ON tbl_hist_bancos (cuenta);
CREATE INDEX ix_tbl_hist_bancos_fecha ON tbl_hist_bancos (fecha);

-- Liability balances.
CREATE TABLE tbl_hist_pasivos (
    Id     BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    pasivo BIGINT,
    saldo  BIGINT,
    fecha  TIMESTAMP(0)
);
CREATE INDEX ix_tbl_hist_pasivos_pasivo ON tbl_hist_pasivos (pasivo);
CREATE INDEX ix_tbl_hist_pasivos_fecha ON tbl_hist_pasivos (fecha);

-- ======================================================================
-- Relations
-- ======================================================================

-- Granted modules: a row (Usuario, Modulo) means granted; duplicates allowed.
CREATE TABLE tblrel_permisos (
    Id      BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Usuario BIGINT,
    Modulo  BIGINT
);
CREATE INDEX ix_tblrel_permisos_usuario_modulo ON tblrel_permisos (Usuario, Modulo);

-- ======================================================================
-- Views (read only)
-- ======================================================================

-- Company data for printed documents and invoice issuers: one row, one column per setting of
-- tbl_app_configuracion (2-9, 15, 16, 140-146). Contacto5 is the place of issue (setting 9).
-- No setting feeds Mensaje and Mensaje1 to Mensaje5: they are empty texts kept for the templates that
-- name them.
CREATE VIEW View_App_Datos AS
SELECT
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 2), '') AS NombreEmpresa,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 3), '') AS Direccion1,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 4), '') AS Direccion2,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 5), '') AS Contacto1,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 6), '') AS Contacto2,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 7), '') AS Contacto3,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 8), '') AS Contacto4,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 9), '') AS Contacto5,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 15), '') AS RazonSocial,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 16), '') AS RFC,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 140), '') AS NumeroInt,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 141), '') AS Colonia,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 142), '') AS Localidad,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 143), '') AS Estado,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 144), '') AS CodigoPostal,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 145), '') AS Municipio,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 146), '') AS Regimen,
    CAST('' AS VARCHAR(250)) AS Mensaje,
    CAST('' AS VARCHAR(250)) AS Mensaje1,
    CAST('' AS VARCHAR(250)) AS Mensaje2,
    CAST('' AS VARCHAR(250)) AS Mensaje3,
    CAST('' AS VARCHAR(250)) AS Mensaje4,
    CAST('' AS VARCHAR(250)) AS Mensaje5;

-- Merchandise value per family: one row per family of tblcat_familias (0 when it has no stock).
-- total = sum, over the products of the family that have positive stock, of Existencia x Costo1 (the
-- unit cost with tax); a product priced in "Dólares" is converted at tblctrl_tipodecambio.TipoCambio.
-- total is currency, so it is returned in ten-thousandths of a peso like every currency column.
CREATE VIEW View_App_Mercancias AS
SELECT
    f.Id AS familia,
    COALESCE((SELECT CAST(ROUND(CAST(SUM(p.Existencia * p.Costo1
                         * CASE WHEN p.Moneda = 'Dólares'
                                THEN COALESCE((SELECT MAX(t.TipoCambio) FROM tblctrl_tipodecambio t), 0)
                                ELSE 1 END) * 10000 AS NUMERIC)) AS BIGINT)
              FROM tblcat_productos p
              WHERE p.Familia = f.Id AND p.Existencia > 0), 0) AS total
FROM tblcat_familias f;

-- Product rows for the code search, the equivalence list and reloading a line: one row per product,
-- with its own vehicle application. datos is the text that the free-word search looks into.
-- Precio3-Precio5 are currency (ten-thousandths); precio1, precio2, costo1 and existencia are double.
CREATE VIEW view_partes3 AS
SELECT
    p.Id AS id,
    p.Parte AS parte,
    p.Medidas AS medidas,
    ma.Marca AS marca,
    mo.Modelo AS modelo,
    mt.Motor AS motor,
    p.Marca AS marcaid,
    p.Modelo AS modeloid,
    p.Motor AS motorid,
    p.Ano AS ano,
    p.AnoDesplegado AS anodesplegado,
    p.Familia AS familia,
    f.Familia AS famnom,
    p.Precio1 AS precio1,
    p.Precio2 AS precio2,
    p.Precio3 AS precio3,
    p.Precio4 AS precio4,
    p.Precio5 AS precio5,
    p.Costo1 AS costo1,
    p.Existencia AS existencia,
    p.Moneda AS moneda,
    p.CodigoDeBarras AS CodigoDeBarras,
    p.CodigoParte AS codigoparte,
    p.CodigoOriginal AS codigooriginal,
    p.Bodega_Linea AS bodega_linea,
    p.Bodega_Anaquel AS bodega_anaquel,
    p.Bodega_Nivel AS bodega_nivel,
    p.MarcaProducto AS marcaproducto,
    mp.Marca AS NomMarcaProd,
    p.Marcado AS marcado,
    p.Equivalencia AS Equivalencia,
    p.IVA AS IVA,
    COALESCE(p.Parte, '') || ' ' || COALESCE(p.Medidas, '') || ' ' || COALESCE(ma.Marca, '') || ' '
        || COALESCE(mo.Modelo, '') || ' ' || COALESCE(mt.Motor, '') || ' ' || COALESCE(p.Ano, '') || ' '
        || COALESCE(p.AnoDesplegado, '') || ' ' || COALESCE(f.Familia, '') || ' ' || COALESCE(mp.Marca, '') || ' '
        || p.Id || ' ' || COALESCE(p.CodigoParte, '') || ' ' || COALESCE(p.CodigoOriginal, '') || ' '
        || COALESCE(p.CodigoDeBarras, '') || ' ' || COALESCE(p.Equivalencia, '') AS datos
FROM tblcat_productos p
LEFT JOIN tblcat_marcas ma ON ma.Id = p.Marca
LEFT JOIN tblcat_modelos mo ON mo.Id = p.Modelo
LEFT JOIN tblcat_motores mt ON mt.Id = p.Motor
LEFT JOIN tblcat_familias f ON f.Id = p.Familia
LEFT JOIN tblcat_MarcasProductos mp ON mp.Id = p.MarcaProducto;

-- Product search rows: one row per product and vehicle application, that is every row of
-- view_partes3 and, for each row of tblcat_semejantes, the product again with the make, model,
-- engine, years and description of that application (the description of the product when it has none).
CREATE VIEW view_partes2 AS
SELECT * FROM view_partes3
UNION ALL
SELECT
    p.Id,
    COALESCE(NULLIF(s.Parte, ''), p.Parte),
    p.Medidas,
    ma.Marca,
    mo.Modelo,
    mt.Motor,
    s.Marca,
    s.Modelo,
    s.Motor,
    s.Ano,
    s.AnoDesplegado,
    p.Familia,
    f.Familia,
    p.Precio1,
    p.Precio2,
    p.Precio3,
    p.Precio4,
    p.Precio5,
    p.Costo1,
    p.Existencia,
    p.Moneda,
    p.CodigoDeBarras,
    p.CodigoParte,
    p.CodigoOriginal,
    p.Bodega_Linea,
    p.Bodega_Anaquel,
    p.Bodega_Nivel,
    p.MarcaProducto,
    mp.Marca,
    p.Marcado,
    p.Equivalencia,
    p.IVA,
    COALESCE(s.Parte, '') || ' ' || COALESCE(p.Parte, '') || ' ' || COALESCE(p.Medidas, '') || ' '
        || COALESCE(ma.Marca, '') || ' ' || COALESCE(mo.Modelo, '') || ' ' || COALESCE(mt.Motor, '') || ' '
        || COALESCE(s.Ano, '') || ' ' || COALESCE(s.AnoDesplegado, '') || ' ' || COALESCE(f.Familia, '') || ' '
        || COALESCE(mp.Marca, '') || ' ' || p.Id || ' ' || COALESCE(p.CodigoParte, '') || ' '
        || COALESCE(p.CodigoOriginal, '') || ' ' || COALESCE(p.CodigoDeBarras, '') || ' '
        || COALESCE(p.Equivalencia, '')
FROM tblcat_semejantes s
INNER JOIN tblcat_productos p ON p.Id = s.Producto
LEFT JOIN tblcat_marcas ma ON ma.Id = s.Marca
LEFT JOIN tblcat_modelos mo ON mo.Id = s.Modelo
LEFT JOIN tblcat_motores mt ON mt.Id = s.Motor
LEFT JOIN tblcat_familias f ON f.Id = p.Familia
LEFT JOIN tblcat_MarcasProductos mp ON mp.Id = p.MarcaProducto;

-- One row per product with the names of its make, model, family, supplier, unit and part brand.
-- Ubicacion is Bodega_Linea-Bodega_Anaquel-Bodega_Nivel. Its column names avoid those of the document
-- tables it is joined with (Cantidad, Precio, Costo, IVA, Nombre, Fecha...), except id.
CREATE VIEW view_productos AS
SELECT
    p.Id AS id,
    p.Parte AS parte,
    ma.Marca AS marca,
    mo.Modelo AS modelo,
    p.Marca AS marcaid,
    p.Modelo AS modeloid,
    p.Ano AS ano,
    p.AnoDesplegado AS anodesplegado,
    p.Minimo AS minimo,
    p.Maximo AS maximo,
    p.Existencia AS existencia,
    p.Costo1 AS costo1,
    p.Precio1 AS precio1,
    p.Precio2 AS precio2,
    p.Precio3 AS precio3,
    p.Precio4 AS precio4,
    p.Precio5 AS precio5,
    p.Moneda AS moneda,
    p.Familia AS familiaid,
    f.Familia AS NomFam,
    p.Proveedor AS proveedor,
    pr.Nombre AS NomProveedor,
    p.CodigoParte AS codigoparte,
    p.CodigoOriginal AS CodigoOriginal,
    p.CodigoDeBarras AS CodigoDeBarras,
    p.Medidas AS medidas,
    u.Unidad AS Uni,
    COALESCE(p.Bodega_Linea, '') || '-' || COALESCE(p.Bodega_Anaquel, '') || '-' || COALESCE(p.Bodega_Nivel, '')
        AS Ubicacion,
    p.MarcaProducto AS marcaproducto,
    mp.Marca AS MarcaProd,
    p.ClaveSAT AS ClaveSAT,
    p.UnidadSAT AS UnidadSAT
FROM tblcat_productos p
LEFT JOIN tblcat_marcas ma ON ma.Id = p.Marca
LEFT JOIN tblcat_modelos mo ON mo.Id = p.Modelo
LEFT JOIN tblcat_familias f ON f.Id = p.Familia
LEFT JOIN tblcat_proveedores pr ON pr.Id = p.Proveedor
LEFT JOIN tbl_app_Unidades u ON u.Id = p.Unidad
LEFT JOIN tblcat_MarcasProductos mp ON mp.Id = p.MarcaProducto;

-- ======================================================================
-- Catalogue search text
-- ======================================================================

-- The datos text of each row of view_partes2, kept by the triggers below with its trigram index, so
-- that the free-word search finds the rows holding every word in one index scan; the search's own
-- like conditions still decide. Producto with Semejante null is a product's own row; a further
-- application's row has Semejante = its Id (an application whose product does not exist has no row,
-- as in the view). Each function and trigger is one line.
CREATE TABLE tblsrch_texto (
    Id        BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    Producto  VARCHAR(255) NOT NULL,
    Semejante BIGINT,
    Datos     TEXT
);
CREATE INDEX ix_tblsrch_texto_producto ON tblsrch_texto (Producto);
CREATE INDEX ix_tblsrch_texto_semejante ON tblsrch_texto (Semejante);
CREATE INDEX ix_tblsrch_texto_datos_trgm ON tblsrch_texto USING gin (Datos gin_trgm_ops);

-- A product or application writes its rows (a product also those of its applications); a make,
-- model, engine, family or part brand added, renamed or removed rewrites the products and applications
-- that show its name, which rewrite their rows. Datos holds what the view's datos holds, in its order,
-- but for a year list as the program writes it (digits and commas), left out as on SQLite.
CREATE FUNCTION srch_productos() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF TG_OP <> 'INSERT' THEN DELETE FROM tblsrch_texto WHERE Producto = OLD.Id; END IF; IF TG_OP <> 'DELETE' THEN DELETE FROM tblsrch_texto WHERE Producto = NEW.Id; INSERT INTO tblsrch_texto (Producto, Semejante, Datos) VALUES (NEW.Id, NULL, COALESCE(NEW.Parte, '') || ' ' || COALESCE(NEW.Medidas, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = NEW.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = NEW.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = NEW.Motor), '') || ' ' || COALESCE(NEW.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(NEW.AnoDesplegado, '') ~ '^[0-9,]*$' AND COALESCE(NEW.AnoDesplegado, '') !~ '[0-9]{5}' AND strpos(COALESCE(NEW.AnoDesplegado, ''), ',,') = 0 THEN '' ELSE NEW.AnoDesplegado END, '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = NEW.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = NEW.MarcaProducto), '') || ' ' || NEW.Id || ' ' || COALESCE(NEW.CodigoParte, '') || ' ' || COALESCE(NEW.CodigoOriginal, '') || ' ' || COALESCE(NEW.CodigoDeBarras, '') || ' ' || COALESCE(NEW.Equivalencia, '')); INSERT INTO tblsrch_texto (Producto, Semejante, Datos) SELECT s.Producto, s.Id, COALESCE(s.Parte, '') || ' ' || COALESCE(NEW.Parte, '') || ' ' || COALESCE(NEW.Medidas, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = s.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = s.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = s.Motor), '') || ' ' || COALESCE(s.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(s.AnoDesplegado, '') ~ '^[0-9,]*$' AND COALESCE(s.AnoDesplegado, '') !~ '[0-9]{5}' AND strpos(COALESCE(s.AnoDesplegado, ''), ',,') = 0 THEN '' ELSE s.AnoDesplegado END, '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = NEW.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = NEW.MarcaProducto), '') || ' ' || NEW.Id || ' ' || COALESCE(NEW.CodigoParte, '') || ' ' || COALESCE(NEW.CodigoOriginal, '') || ' ' || COALESCE(NEW.CodigoDeBarras, '') || ' ' || COALESCE(NEW.Equivalencia, '') FROM tblcat_semejantes s WHERE s.Producto = NEW.Id; END IF; RETURN NULL; END $$;
CREATE TRIGGER trg_productos_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Parte, Medidas, Ano, AnoDesplegado, CodigoParte, CodigoOriginal, CodigoDeBarras, Equivalencia, Marca, Modelo, Motor, Familia, MarcaProducto ON tblcat_productos FOR EACH ROW EXECUTE FUNCTION srch_productos();
CREATE FUNCTION srch_semejantes() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF TG_OP <> 'INSERT' THEN DELETE FROM tblsrch_texto WHERE Semejante = OLD.Id; END IF; IF TG_OP <> 'DELETE' THEN INSERT INTO tblsrch_texto (Producto, Semejante, Datos) SELECT NEW.Producto, NEW.Id, COALESCE(NEW.Parte, '') || ' ' || COALESCE(p.Parte, '') || ' ' || COALESCE(p.Medidas, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = NEW.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = NEW.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = NEW.Motor), '') || ' ' || COALESCE(NEW.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(NEW.AnoDesplegado, '') ~ '^[0-9,]*$' AND COALESCE(NEW.AnoDesplegado, '') !~ '[0-9]{5}' AND strpos(COALESCE(NEW.AnoDesplegado, ''), ',,') = 0 THEN '' ELSE NEW.AnoDesplegado END, '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = p.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = p.MarcaProducto), '') || ' ' || p.Id || ' ' || COALESCE(p.CodigoParte, '') || ' ' || COALESCE(p.CodigoOriginal, '') || ' ' || COALESCE(p.CodigoDeBarras, '') || ' ' || COALESCE(p.Equivalencia, '') FROM tblcat_productos p WHERE p.Id = NEW.Producto; END IF; RETURN NULL; END $$;
CREATE TRIGGER trg_semejantes_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Producto, Marca, Modelo, Motor, Ano, AnoDesplegado, Parte ON tblcat_semejantes FOR EACH ROW EXECUTE FUNCTION srch_semejantes();
CREATE FUNCTION srch_marcas() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE ids BIGINT[]; BEGIN IF TG_OP = 'INSERT' THEN ids = ARRAY[NEW.Id]; ELSIF TG_OP = 'DELETE' THEN ids = ARRAY[OLD.Id]; ELSE ids = ARRAY[OLD.Id, NEW.Id]; END IF; UPDATE tblcat_productos SET Marca = Marca WHERE Marca = ANY (ids); UPDATE tblcat_semejantes SET Marca = Marca WHERE Marca = ANY (ids); RETURN NULL; END $$;
CREATE TRIGGER trg_marcas_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Marca ON tblcat_marcas FOR EACH ROW EXECUTE FUNCTION srch_marcas();
CREATE FUNCTION srch_modelos() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE ids BIGINT[]; BEGIN IF TG_OP = 'INSERT' THEN ids = ARRAY[NEW.Id]; ELSIF TG_OP = 'DELETE' THEN ids = ARRAY[OLD.Id]; ELSE ids = ARRAY[OLD.Id, NEW.Id]; END IF; UPDATE tblcat_productos SET Modelo = Modelo WHERE Modelo = ANY (ids); UPDATE tblcat_semejantes SET Modelo = Modelo WHERE Modelo = ANY (ids); RETURN NULL; END $$;
CREATE TRIGGER trg_modelos_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Modelo ON tblcat_modelos FOR EACH ROW EXECUTE FUNCTION srch_modelos();
CREATE FUNCTION srch_motores() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE ids BIGINT[]; BEGIN IF TG_OP = 'INSERT' THEN ids = ARRAY[NEW.Id]; ELSIF TG_OP = 'DELETE' THEN ids = ARRAY[OLD.Id]; ELSE ids = ARRAY[OLD.Id, NEW.Id]; END IF; UPDATE tblcat_productos SET Motor = Motor WHERE Motor = ANY (ids); UPDATE tblcat_semejantes SET Motor = Motor WHERE Motor = ANY (ids); RETURN NULL; END $$;
CREATE TRIGGER trg_motores_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Motor ON tblcat_motores FOR EACH ROW EXECUTE FUNCTION srch_motores();
CREATE FUNCTION srch_familias() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE ids BIGINT[]; BEGIN IF TG_OP = 'INSERT' THEN ids = ARRAY[NEW.Id]; ELSIF TG_OP = 'DELETE' THEN ids = ARRAY[OLD.Id]; ELSE ids = ARRAY[OLD.Id, NEW.Id]; END IF; UPDATE tblcat_productos SET Familia = Familia WHERE Familia = ANY (ids); RETURN NULL; END $$;
CREATE TRIGGER trg_familias_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Familia ON tblcat_familias FOR EACH ROW EXECUTE FUNCTION srch_familias();
CREATE FUNCTION srch_marcasproductos() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE ids BIGINT[]; BEGIN IF TG_OP = 'INSERT' THEN ids = ARRAY[NEW.Id]; ELSIF TG_OP = 'DELETE' THEN ids = ARRAY[OLD.Id]; ELSE ids = ARRAY[OLD.Id, NEW.Id]; END IF; UPDATE tblcat_productos SET MarcaProducto = MarcaProducto WHERE MarcaProducto = ANY (ids); RETURN NULL; END $$;
CREATE TRIGGER trg_marcasproductos_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Marca ON tblcat_MarcasProductos FOR EACH ROW EXECUTE FUNCTION srch_marcasproductos();
